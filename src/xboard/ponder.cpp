// xboard/ponder.cpp — thinking on the opponent's time about the reply the engine expects, and "hint".
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include "config/text.h"
#include "eval/eval.h"
#include "search/search.h"
#include "engine/play_options.h"
#include "xboard/xboard.h"

int32_t ponderEnabled = 0;

namespace {
// The position the engine's last move left, and the reply its principal line expected there.
struct EngineMoveRecord {
  bool made = false;
  uint16_t ply = 0;
  uint64_t key = 0;
  bool replyKnown = false;
  Move reply{};
};
EngineMoveRecord lastEngineMove;
// Pondering was tried where the engine's last move left the game and could not start.
bool ponderRefused = false;

// The running ponder: the expected reply is on the board under the search.
bool pondering = false;
bool replyCame = false;
Move ponderMove{};
char ponderText[8] = "";

// A hint's search when no line expects a reply: a few plies, a few hundredths of a second at most.
constexpr int QuickDepth = 5;
constexpr int64_t QuickTargetMs = 20, QuickHardLimitMs = 50;

bool IsLegalHere(const Move& m) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  bool found = false;
  for (int i = 0; i < n && !found; i++) found = SameMove(list[i], m);
  return found;
}

bool HasLegalMove() {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  return n > 0;
}

bool AtLastEngineMove() {
  return lastEngineMove.made && lastEngineMove.ply == position.ply &&
         lastEngineMove.key == position.hashKey[position.ply];
}

// The best move of a short search that tells nobody and looks at no input: it answers a question
// and must not stop for the next one. The engine's side stays as it was.
bool QuickBestMove(Move& best) {
  const char* reason = nullptr;
  if (position.ply >= MaxGamePlies || !PositionIsPlayable(gameBoard, &reason) || !HasLegalMove()) return false;
  SearchLimits limits;
  limits.depth = QuickDepth;
  limits.targetMs = QuickTargetMs;
  limits.hardLimitMs = QuickHardLimitMs;
  const uint8_t side = engineSide;
  auto* const watch = searchInputWatch;
  searchInputWatch = nullptr;
  engineSide = position.sideToMove;
  const SearchResult result = Think(gameWorker, limits, nullptr);
  searchInputWatch = watch;
  engineSide = side;
  best = result.move;
  return best.from != 0;
}

// The move the engine expects of the side to move: its last line's right after its move, else a
// short search's. The last line knows the position better; the search has an answer everywhere.
bool ExpectedMove(Move& reply) {
  if (AtLastEngineMove() && lastEngineMove.replyKnown && IsLegalHere(lastEngineMove.reply)) {
    reply = lastEngineMove.reply;
    return true;
  }
  return QuickBestMove(reply);
}

void PrintHint(const Move& m) {
  char text[8];
  EngineMoveWord(m, text);
  printf("Hint: %s\n", text);
}

// What the loop does at once between searches and changes nothing the ponder search stands on.
bool ActsAtOnce(const std::string& word) {
  static const char* const words[] = {"time", "otim", "ping", "post", "nopost", "hard"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// Whether the line is the opponent's move of the expected reply, as the loop would read it: a line
// that passes the loop's move test, its first word the reply's coordinates. The board is deep in the
// search tree, so the words are compared, not parsed; the loop also reads "e7e8" and "e7e8Q" as the
// queen promotion. Any other form is a miss, and the loop parses it on the real board.
bool NamesExpectedReply(const std::string& line, const std::string& word) {
  if (line.find_first_of("ijklmopstuvwxyz90") != std::string::npos) return false;
  std::string coordinates = word;
  if (coordinates.size() == 5) coordinates[4] = char(tolower(static_cast<unsigned char>(coordinates[4])));
  if (coordinates.size() == 4 && (ponderMove.promotion & Queen)) coordinates += 'q';
  return coordinates == ponderText;
}

// The opponent played the expected reply: it is now the game's move, and a running search the
// engine's own, planned on the clock as it stands after the reports that came with the move.
void TakeExpectedReply(bool searching) {
  replyCame = true;
  pondering = false;
  gameClock.movesPlayed++;
  if (searching) TimeRunningSearch(LimitsForMove(gameClock));
}

// The ponder search ended by itself (its depth, a forced line): the lines are taken as they come
// until the opponent's move or a line that ends the ponder.
void WaitForOpponent() {
  while (pondering && WaitForLines(xboardInput, 0))
    if (!TakePonderLine(0, false)) return;
}

// The expected reply is played on the board for the ponder; false when there is nothing to ponder.
bool PlayExpectedReply() {
  Move reply;
  if (!ExpectedMove(reply) || position.ply + 1 >= MaxGamePlies) return false;
  MakeMove(gameBoard, reply);
  // A reply that mates or stalemates the engine leaves nothing to think about.
  if (!HasLegalMove()) {
    UnmakeMove(gameBoard);
    return false;
  }
  ponderMove = reply;
  MoveToCoordinates(gameBoard, reply, ponderText);
  return true;
}
}  // namespace

void RememberEngineMove(const SearchResult& result) {
  lastEngineMove.made = true;
  lastEngineMove.ply = position.ply;
  lastEngineMove.key = position.hashKey[position.ply];
  lastEngineMove.replyKnown = result.lineLength >= 2 && SameMove(result.line[0], result.move);
  if (lastEngineMove.replyKnown) lastEngineMove.reply = result.line[1];
  ponderRefused = false;
}

// Under "nps" the clock runs on the search's nodes from its start, so a ponder hit could not start a
// clock of its own; and the engine plays there to be reproducible, which the opponent's thinking
// time would undo. No pondering there.
bool PonderIsDue() {
  if (!ponderEnabled || analyzeMode || forceMode || ponderRefused || gameClock.nodesPerSecond > 0) return false;
  if (engineSide == position.sideToMove || !AtLastEngineMove()) return false;
  ReadAvailable(xboardInput);
  return xboardInput.lines.empty() && !xboardInput.ended;
}

bool PonderUntilReply(SearchResult& reply) {
  if (!PlayExpectedReply()) {
    ponderRefused = true;
    return false;
  }
  // The evaluation is prepared as for the engine's move; the endgame switch is one-way, so a miss
  // puts it back, and the game-end flags wait for the real move.
  const auto endgameBefore = evalValues.endgameActive;
  const EngineMovePrep prep = PrepareEngineMove();
  // No clock: its depth only, as for the move it may become.
  SearchLimits limits = LimitsForMove(gameClock);
  limits.analysis = true;
  pondering = true;
  replyCame = false;
  // The move it may become is searched at the game's level.
  reply = ThinkForGame(gameWorker, limits, &xboardReporter, false);
  if (!reply.aborted) WaitForOpponent();
  pondering = false;
  if (!replyCame) {
    UnmakeMove(gameBoard);
    evalValues.endgameActive = endgameBefore;
    return false;
  }
  // The reply is the game's move: every root move is back for the next position.
  IncludeAllMoves();
  if (prep.endgameSwitched) EndgameBanner();
  if (prep.censusTaken) CensusDrawFlags(evalValues.censusCount);
  return true;
}

bool PonderingNow() { return pondering; }

bool TakePonderLine(size_t index, bool searching) {
  const std::string line = xboardInput.lines[index];
  const std::string word = FirstWord(line, QueuedLineBlanks);
  if (!word.empty() && !ActsAtOnce(word) && word != "hint" && !NamesExpectedReply(line, word)) return false;
  DropLine(xboardInput, index);
  if (word == "hint")
    PrintHint(ponderMove);
  else if (ActsAtOnce(word))
    HandleLineAtOnce(line);
  else if (!word.empty())
    TakeExpectedReply(searching);
  return true;
}

void AnswerHint() {
  Move reply;
  if (ExpectedMove(reply)) PrintHint(reply);
}
