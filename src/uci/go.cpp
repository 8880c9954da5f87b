// uci/go.cpp — the "go" command: its limits and clock, the search, and the answer with the best move.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "board/board.h"
#include "config/line_input.h"
#include "config/config.h"
#include "config/identity.h"
#include "config/text.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/game.h"
#include "engine/play_options.h"
#include "uci/session.h"

namespace uci {
bool searching = false;
bool pondering = false;
int64_t lastCurrMoveMs = 0;

// What "go" asked for: the clock part goes to the game clock, the rest straight to the search's limits.
struct GoRequest {
  bool clock[2] = {false, false}, fixedTime = false;  // which of the times were given
  int32_t time[2] = {0, 0}, increment[2] = {0, 0};
  int32_t movesToGo = 0, moveTime = 0, depth = 0;
  uint64_t nodes = 0;
  int mateMoves = 0;
  bool infinite = false;
  std::vector<Move> rootMoves;  // "searchmoves", the legal ones of them
};

// "go movetime N" must be answered within N ms, and the first root move, the poll interval and the
// output take a little: the search aims a little short of it.
int32_t MoveTimeTarget(int32_t ms) {
  const int32_t target = ms - (10 + ms / 50);
  return target > 0 ? target : 0;
}

// The clock of the side to move, its increment and the moves to the control give the budget.
void ApplyClock(const GoRequest& request) {
  const int own = position.sideToMove, other = 1 - position.sideToMove;
  if (request.fixedTime) SetFixedTime(MoveTimeTarget(request.moveTime));
  if (request.clock[own] && !request.fixedTime) {
    // A clock below zero (a GUI's margin overdrawn) is no time at all: a move at once.
    if (request.clock[other]) SetOpponentTime(request.time[other] > 0 ? request.time[other] / 10 : 0);
    AllotClock(request.time[own], request.increment[own], request.movesToGo);
  }
  if (request.depth > 0) SetFixedDepth(request.depth);
}

// --- go --------------------------------------------------------------------------
bool IsGoKeyword(const std::string& word) {
  static const char* const keywords[] = {"searchmoves", "wtime", "btime", "winc", "binc",     "movestogo",
                                         "movetime",    "depth", "nodes", "mate", "infinite", "ponder"};
  for (const char* k : keywords)
    if (word == k) return true;
  return false;
}

// Reads the "go" line into the request; every number is taken into its range.
GoRequest ParseGo(const std::vector<std::string>& words) {
  GoRequest request;
  bool readingMoves = false;
  for (size_t i = 1; i < words.size(); i++) {
    const std::string& word = words[i];
    // The list of root moves runs to the next keyword; a word in it that is no legal move is skipped.
    if (readingMoves && !IsGoKeyword(word)) {
      Move m{};
      if (request.rootMoves.size() < size_t(MaxMoves) && FindCoordinateMove(gameBoard, word.c_str(), m))
        request.rootMoves.push_back(m);
      continue;
    }
    readingMoves = word == "searchmoves";
    // The number after a keyword; a keyword where the number should be is read as a keyword.
    auto number = [&](int64_t min, int64_t max, int64_t fallback) {
      int64_t v = fallback;
      if (i + 1 < words.size() && !IsGoKeyword(words[i + 1]) && !ClampedNumber(words[++i], min, max, v)) v = fallback;
      return v;
    };
    const int colour = word == "wtime" || word == "winc" ? White : Black;
    if (word == "wtime" || word == "btime") {
      request.time[colour] = int32_t(number(INT32_MIN, INT32_MAX, 0));
      request.clock[colour] = true;
    } else if (word == "winc" || word == "binc") {
      request.increment[colour] = int32_t(number(INT32_MIN, INT32_MAX, 0));
    } else if (word == "movestogo") {
      request.movesToGo = int32_t(number(0, INT32_MAX, 0));
    } else if (word == "movetime") {
      request.moveTime = int32_t(number(0, INT32_MAX, 0));
      request.fixedTime = true;
    } else if (word == "depth") {
      request.depth = int32_t(number(1, MaxSearchDepth, 0));
    } else if (word == "nodes") {
      // Far more than any search visits, and a tenth of the range, so that reading the digits never overflows.
      request.nodes = uint64_t(number(1, INT64_MAX / 10, 0));
    } else if (word == "mate") {
      // No mate deeper than the deepest iteration can be found.
      request.mateMoves = int(number(1, MaxSearchDepth, 0));
    } else if (word == "infinite") {
      request.infinite = true;
    } else if (word == "ponder") {
      pondering = true;
    }
  }
  return request;
}

// The principal line the search handed back, in coordinates.
std::vector<std::string> CoordinateLine(const SearchResult& result) {
  std::vector<std::string> line;
  for (int i = 0; i < result.lineLength; i++) {
    char text[8];
    MoveToCoordinates(gameBoard, result.line[i], text);
    line.push_back(text);
  }
  return line;
}

// The move, and the reply the line expects when the line starts with the move.
void AnswerBestMove(const Move& best, const std::vector<std::string>& line) {
  if (best.from == 0) {
    Send("bestmove 0000");
    return;
  }
  char text[8];
  MoveToCoordinates(gameBoard, best, text);
  std::string answer = std::string("bestmove ") + text;
  if (line.size() >= 2 && line[0] == text) answer += " ponder " + line[1];
  Send(answer);
}

// "go perft N": the leaves below each root move, then their sum, and no best move.
void AnswerPerft(const std::vector<std::string>& words) {
  int64_t depth = 0;
  if (words.size() < 3 || !ClampedNumber(words[2], 1, 20, depth)) {
    Send("info string perft needs a depth from 1 to 20");
    return;
  }
  static Move moves[MaxMoves];
  static uint64_t counts[MaxMoves];
  SearchMakesMovesScope silent(gameBoard);
  const int n = CountLeavesByMove(gameBoard, int(depth), moves, counts);
  uint64_t total = 0;
  for (int i = 0; i < n; i++) {
    char text[8];
    MoveToCoordinates(gameBoard, moves[i], text);
    Send(std::string(text) + ": " + std::to_string(counts[i]));
    total += counts[i];
  }
  Send("");
  Send("Nodes searched: " + std::to_string(total));
}

// A game's move on a clock or a fixed time comes from the book while the position is in it; analysis,
// pondering, depths, nodes, mates and chosen root moves are searched.
bool AnswerFromBook(const GoRequest& request, bool timed) {
  if (!timed || request.infinite || pondering || request.depth > 0 || request.nodes || request.mateMoves ||
      !request.rootMoves.empty())
    return false;
  Move move{};
  if (!GameBookMove(move)) return false;
  char text[8];
  MoveToCoordinates(gameBoard, move, text);
  Send(std::string("info string book move ") + text);
  Send(std::string("bestmove ") + text);
  return true;
}

// Parses the "go" line into the limits, searches and answers with "bestmove".
void HandleGo(const std::string& line) {
  if (!engineReady || newGameNeeded) ApplyOptionsKeepingPosition();
  const std::vector<std::string> words = Words(line);
  if (words.size() > 1 && words[1] == "perft" && !positionRefused) {
    AnswerPerft(words);
    return;
  }
  if (positionRefused) {
    Send("info string no search: the last position was refused");
    Send("bestmove 0000");
    return;
  }
  pondering = false;
  const GoRequest request = ParseGo(words);
  ResetClockForNewGame();
  ApplyClock(request);
  const bool timed = request.fixedTime || request.clock[position.sideToMove];
  if (AnswerFromBook(request, timed)) return;
  int32_t depth = request.depth;
  // A mate in N moves is found at N + N - 1 plies: no deeper search can find a shorter one.
  if (request.mateMoves > 0 && depth <= 0)
    depth = request.mateMoves < MaxSearchDepth / 2 ? 2 * request.mateMoves - 1 : MaxSearchDepth;
  // Without a clock, a depth or a node count the search runs until "stop".
  const bool endless = request.infinite || pondering ||
                       (!timed && request.depth <= 0 && !request.nodes && !request.mateMoves);
  if (!timed && !endless) SetFixedDepth(depth > 0 ? depth : MaxSearchDepth);
  shownNodes = 0;
  lastCurrMoveMs = 0;
  PrepareEngineMove();
  SearchLimits limits = LimitsForMove(gameClock);
  limits.analysis = endless;
  limits.multiPv = multiPv;
  limits.nodes = request.nodes;
  limits.mateMoves = request.mateMoves;
  for (const Move& m : request.rootMoves) limits.onlyMoves[limits.onlyMoveCount++] = m;
  keptLines = 0;
  stopOwed = false;
  searching = true;
  // Pondering is play: it searches at the level the game is played at; only analysis is at full strength.
  const SearchResult result = ThinkForGame(gameWorker, limits, &uciReporter, endless && !pondering);
  searching = false;
  const Move best = result.move;
  // An endless search that ended by itself answers only after "stop" (or "ponderhit").
  while ((searchShared.limits.analysis || pondering) && WaitForLines(uciInput, keptLines)) ExamineNewLines();
  pondering = false;
  std::vector<std::string> shownLine = CoordinateLine(result);
  // A search cut short ends with its own count: node limits are read from the last info line.
  if (best.from != 0 && result.nodes != shownNodes) {
    if (shownLine.empty()) {
      char text[8];
      MoveToCoordinates(gameBoard, best, text);
      shownLine.push_back(text);
      shownDepth = 1;
      shownScore = result.score;
    }
    SendInfo(shownDepth, shownScore, shownLine, 0, result.nodes);
  }
  AnswerBestMove(best, shownLine);
}
}  // namespace uci
