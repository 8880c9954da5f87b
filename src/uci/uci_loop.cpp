// uci/uci_loop.cpp — the UCI command loop: handshake, options, positions, searches and their output.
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
#include "uci/uci.h"

namespace {
// Standard input in lines of any length, without their newline or a carriage return before it; a NUL
// byte ends a line as the engine reads it, as it does for the xboard front end.
LineInput uciInput{STDIN_FILENO, {0, false}};

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// --- output ----------------------------------------------------------------------
void Send(const std::string& line) {
  fputs((line + "\n").c_str(), stdout);
  fflush(stdout);
}

// --- words -----------------------------------------------------------------------
// The words of a line; any run of blanks separates two.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Option names and their keywords compare without regard to case.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Set while a game is set up: the settings and table listings of a new game are no news to a GUI.
bool settingUp = false;

// The core's messages reach the GUI as "info string" lines; empty lines are dropped. An error is
// news even while a game is set up.
void ForwardCoreText(const char* text) {
  if (settingUp && strncmp(text, "ERROR", 5) != 0) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) Send("info string " + line);
}

// --- options ---------------------------------------------------------------------
struct SpinOption {
  const char* name;  // also the settings file's key
  int32_t* value;
  int32_t defaultValue, min, max;
  bool set;  // given by setoption: it wins over the settings file
  int32_t chosen;
};

SpinOption evalOptions[] = {
    {"pawn_value", &settings.pawnValue, 140, 1, 1000, false, 0},
    {"knight_value", &settings.knightValue, 400, 1, 3000, false, 0},
    {"bishop_value", &settings.bishopValue, 400, 1, 3000, false, 0},
    {"rook_value", &settings.rookValue, 600, 1, 5000, false, 0},
    {"queen_value", &settings.queenValue, 1200, 1, 10000, false, 0},
    {"pawn_value_endgame", &settings.pawnValueEndgame, 160, 1, 1000, false, 0},
    {"knight_value_endgame", &settings.knightValueEndgame, 440, 1, 3000, false, 0},
    {"bishop_value_endgame", &settings.bishopValueEndgame, 460, 1, 3000, false, 0},
    {"rook_value_endgame", &settings.rookValueEndgame, 640, 1, 5000, false, 0},
    {"queen_value_endgame", &settings.queenValueEndgame, 1200, 1, 10000, false, 0},
    {"castling_incentive", &settings.castlingIncentive, 80, 0, 1000, false, 0},
};
constexpr int32_t DefaultHashMb = 10, MaxHashMb = MaxTableMegabytes;
int32_t hashMb = DefaultHashMb;
// The lines every search shows: the best this many root moves, each with its own score.
constexpr int32_t MaxMultiPv = 64;
int32_t multiPv = 1;
bool hashSet = false;
// The GUI tells whether it will ask for pondering; "go ponder" works either way.
bool ponderOption = false;
bool engineReady = false;    // InitEngine has run
bool newGameNeeded = false;  // an option that only a new game can apply was changed

void PrintOptions() {
  Send("option name Hash type spin default " + std::to_string(DefaultHashMb) + " min 1 max " +
       std::to_string(MaxHashMb));
  Send("option name Clear Hash type button");
  Send("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxMultiPv));
  Send("option name Ponder type check default false");
  Send("option name Threads type spin default 1 min 1 max 1");
  for (const SpinOption& o : evalOptions)
    Send(std::string("option name ") + o.name + " type spin default " + std::to_string(o.defaultValue) + " min " +
         std::to_string(o.min) + " max " + std::to_string(o.max));
}

// The megabytes the table has, at least 1: the Hash a refused size leaves.
int32_t TableMegabytes() {
  const int64_t megabytes = (int64_t(sizeof(TtEntry)) << (ttIndexBits + 1)) >> 20;
  return megabytes < 1 ? 1 : int32_t(megabytes);
}

// A Hash whose table cannot be had: the table keeps the size it has, and so does the option.
void RefuseHash(int32_t asked) {
  hashMb = TableMegabytes();
  Send("info string Hash " + std::to_string(asked) + " MB cannot be allocated; the table keeps " +
       std::to_string(hashMb) + " MB");
}

// What setoption chose, applied over what the settings file set.
void ApplyChosenOptions() {
  for (const SpinOption& o : evalOptions)
    if (o.set) *o.value = o.chosen;
  if (hashSet) SetTableBits(TableBitsForMegabytes(hashMb));
}

// The start position as a new game sets it up: its piece lists in the order the move generator expects
// of a game from the start, which a FEN would not give.
PositionSnapshot startPosition;

void NewGame() {
  settingUp = true;
  InitEngine(ApplyChosenOptions);
  settingUp = false;
  if (hashSet && ttIndexBits + 1 != TableBitsForMegabytes(hashMb)) RefuseHash(hashMb);
  SavePosition(gameBoard, startPosition);
  engineReady = true;
  newGameNeeded = false;
}

// The value of a spin option, or false after a line saying why the option keeps `current`.
bool SpinValue(const std::string& name, const std::string& value, int32_t min, int32_t max, int32_t current,
               int32_t& v) {
  int64_t n = 0;
  if (value.empty()) {
    Send("info string " + name + " needs a value; it stays " + std::to_string(current));
    return false;
  }
  if (!ClampedNumber(value, INT64_MIN / 10, INT64_MAX / 10, n) || n < min || n > max) {
    Send("info string " + name + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
         "; it stays " + std::to_string(current));
    return false;
  }
  v = int32_t(n);
  return true;
}

void SetPonder(const std::string& value) {
  if (SameText(value, "true") || SameText(value, "false")) {
    ponderOption = SameText(value, "true");
    return;
  }
  Send(std::string("info string Ponder ") + (value.empty() ? "needs a value" : "must be true or false") +
       "; it stays " + (ponderOption ? "true" : "false"));
}

void SetOption(const std::string& name, const std::string& value) {
  int32_t v = 0;
  if (SameText(name, "Clear Hash")) {
    if (engineReady) AllocateTransTable(ttIndexBits + 1);
  } else if (SameText(name, "Hash")) {
    if (!SpinValue("Hash", value, 1, MaxHashMb, hashMb, v)) return;
    hashMb = v;
    hashSet = true;
    SetTableBits(TableBitsForMegabytes(hashMb));
    if (engineReady && !AllocateTransTable(tableOptions.bits)) RefuseHash(v);
  } else if (SameText(name, "Ponder")) {
    SetPonder(value);
  } else if (SameText(name, "MultiPV")) {
    if (SpinValue("MultiPV", value, 1, MaxMultiPv, multiPv, v)) multiPv = v;
  } else if (SameText(name, "Threads")) {
    SpinValue("Threads", value, 1, 1, 1, v);
  } else {
    for (SpinOption& o : evalOptions)
      if (SameText(name, o.name)) {
        if (!SpinValue(o.name, value, o.min, o.max, o.set ? o.chosen : *o.value, v)) return;
        o.set = true;
        o.chosen = v;
        // Piece values are part of the position's sums: the next search sets its position up afresh.
        newGameNeeded = true;
        return;
      }
    Send("info string no such option: " + Echo(name));
  }
}

// "setoption name <name> [value <value>]": names and values may hold blanks, and the keywords any case.
void HandleSetOption(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  size_t i = 1;
  if (i >= words.size() || !SameText(words[i], "name")) {
    Send("info string setoption needs a name");
    return;
  }
  std::string name, value;
  for (i++; i < words.size() && !SameText(words[i], "value"); i++) name += (name.empty() ? "" : " ") + words[i];
  for (i++; i < words.size(); i++) value += (value.empty() ? "" : " ") + words[i];
  SetOption(name, value);
}

// --- positions -------------------------------------------------------------------
// The position of the last accepted "position" line: a new game set up to apply changed options
// sets it up again. After a refused one there is no position to search until a good one comes.
std::string lastPosition;
bool positionRefused = false;

// The moves of the game before the FEN, from its move number, whatever number the FEN holds.
int32_t MovesBefore(const std::vector<std::string>& fenFields) {
  int64_t fullMove = 1;
  if (fenFields.size() < 6 || !ClampedNumber(fenFields[5], 1, 1000000, fullMove)) fullMove = 1;
  return int32_t(2 * (fullMove - 1));
}

// Sets up the position of the line and plays its moves; on a fault says why, puts the position
// before back and answers false.
bool SetPosition(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  std::vector<std::string> fenFields;
  size_t i = 2;
  const bool fromStart = words.size() > 1 && words[1] == "startpos";
  if (!fromStart && !(words.size() > 1 && words[1] == "fen")) {
    Send("info string position needs startpos or fen; position refused");
    return false;
  }
  for (; !fromStart && i < words.size() && words[i] != "moves"; i++) fenFields.push_back(words[i]);
  std::string fen;
  for (const std::string& f : fenFields) fen += (fen.empty() ? "" : " ") + f;
  PositionSnapshot saved;
  SavePosition(gameBoard, saved);
  const char* reason = nullptr;
  if (fromStart) {
    RestorePosition(gameBoard, startPosition);
  } else if (!SetupFen(gameBoard, fen.c_str()) || !PieceCountsPossible(gameBoard, &reason) ||
             !PositionIsPlayable(gameBoard, &reason)) {
    RestorePosition(gameBoard, saved);
    Send(std::string("info string bad FEN, position refused: ") + (reason ? reason : Echo(fen).c_str()));
    return false;
  }
  int64_t moves = 0;
  if (i < words.size() && words[i] == "moves")
    for (i++; i < words.size(); i++, moves++) {
      // A game longer than the position's arrays goes on from its last positions.
      if (position.ply >= MaxGamePlies) DropOldHistory(gameBoard);
      Move m{};
      if (!FindCoordinateMove(gameBoard, words[i].c_str(), m)) {
        RestorePosition(gameBoard, saved);
        Send("info string illegal move " + Echo(words[i]) + ", position refused");
        return false;
      }
      MakeMove(gameBoard, m);
    }
  // The plies of the game: the FEN's move number tells those before it.
  const int64_t played = (fromStart ? 0 : MovesBefore(fenFields)) + moves;
  gameClock.movesPlayed = int32_t(played < INT32_MAX ? played : INT32_MAX);
  return true;
}

void HandlePosition(const std::string& line) {
  if (!engineReady || newGameNeeded) NewGame();
  positionRefused = !SetPosition(line);
  if (!positionRefused) lastPosition = line;
}

// A new game applies changed options; the position the GUI set stays the one to search.
void ApplyOptionsKeepingPosition() {
  NewGame();
  if (!lastPosition.empty()) SetPosition(lastPosition);
}

// --- the search ------------------------------------------------------------------
// What the last line shown said, for the line that ends a search cut short.
int shownDepth = 0;
int16_t shownScore = 0;
uint64_t shownNodes = 0;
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

// The info line of root line `index`; with several lines it carries its number.
void SendInfo(int depth, int16_t score, const std::vector<std::string>& line, int index, uint64_t nodes) {
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  std::string pv;
  for (const std::string& move : line) pv += " " + move;
  const int selDepth = int(line.size()) > depth ? int(line.size()) : depth;
  const std::string number = searchShared.limits.multiPv > 1 ? " multipv " + std::to_string(index + 1) : "";
  const bool mate = IsMateScore(score);
  const std::string value = mate ? "mate " + std::to_string(MateMoves(score))
                                 : "cp " + std::to_string(ScoreForGui(score));
  const uint64_t nps = ms > 0 ? nodes * 1000 / uint64_t(ms) : 0;
  Send("info depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth) + number + " score " + value +
       " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " time " + std::to_string(ms) +
       " hashfull " + std::to_string(FillPermille()) + " pv" + pv);
  shownNodes = nodes;
}

bool ShowLineInfo(const LineReport& report) {
  std::vector<std::string> line;
  for (const PathMove* e = report.line; e; e = e->next) {
    char text[8];
    MoveToCoordinates(e->move, text);
    line.push_back(text);
  }
  if (report.index == 0) {
    shownDepth = report.depth;
    shownScore = report.score;
  }
  SendInfo(report.depth, report.score, line, report.index, report.nodes);
  return true;
}

bool ShowNothing(const LineReport&) { return false; }

// The game is over: its score, for analysis tools that read a score from every search, then why.
void NoLegalMove(bool mated) {
  Send(mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
  Send(mated ? "info string no legal move: mate" : "info string no legal move: stalemate");
}

const SearchReporter uciReporter = {ShowNothing, ShowLineInfo, ShowLineInfo, NoLegalMove, ShowLineInfo};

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

// --- listening -------------------------------------------------------------------
// While a search runs (or an endless one waits for "stop"), the lines that arrive are looked at once:
// "isready", "stop", "ponderhit", "debug" and "quit" act at once, whatever came before them; the
// others stay in the input queue, in order, and are carried out when the search has ended. They are
// the first keptLines lines of the queue. "quit" stops the search and stays queued too: every "go"
// is answered with its move, a search that a kept "go" starts stops at once, and then the loop ends.
size_t keptLines = 0;
// The running search (or one waiting for "stop") was told to stop: its "bestmove" is owed. A GUI
// that sends "isready" behind "stop" reads up to "readyok" and takes what follows as the answer to
// its next "go", so that "readyok" waits for the "bestmove".
bool stopOwed = false;

void StopSearch() {
  stopOwed = true;
  pondering = false;
  EndAnalysis();
  if (searching) RequestMoveNow();
}

// The ponder search becomes the timed search, its clock starting now.
void PonderHit() {
  if (!pondering) return;
  pondering = false;
  EndAnalysis();
  if (searching) StartClock();
}

// A "go" waits among the kept lines: a "stop" or "ponderhit" that came after it is its search's too.
bool GoIsKept() {
  for (size_t i = 0; i < keptLines; i++)
    if (FirstWord(uciInput.lines[i]) == "go") return true;
  return false;
}

void ExamineNewLines() {
  while (keptLines < uciInput.lines.size()) {
    const std::string word = FirstWord(uciInput.lines[keptLines]);
    bool keep = false;
    if (word == "quit") {
      StopSearch();
      keep = true;
    } else if (word == "isready") {
      if (stopOwed)
        keep = true;
      else
        Send("readyok");
    } else if (word == "stop" || word == "ponderhit") {
      if (word == "stop")
        StopSearch();
      else
        PonderHit();
      keep = GoIsKept();
    } else if (word != "debug") {
      keep = true;
    }
    if (keep)
      keptLines++;
    else
      DropLine(uciInput, keptLines);
  }
}

void WatchInput(const SearchProgress& progress) {
  ReadAvailable(uciInput);
  ExamineNewLines();
  // Once the input is closed no "stop" can come: the search ends and answers.
  if (uciInput.ended) StopSearch();
  // Which root move is being searched, at most once a second.
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  if (ms >= 1000 && ms - lastCurrMoveMs >= 1000) {
    lastCurrMoveMs = ms;
    char text[8];
    MoveToCoordinates(progress.rootMove, text);
    Send(std::string("info currmove ") + text + " currmovenumber " + std::to_string(progress.rootIndex + 1));
  }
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
    MoveToCoordinates(result.line[i], text);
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
  MoveToCoordinates(best, text);
  std::string answer = std::string("bestmove ") + text;
  if (line.size() >= 2 && line[0] == text) answer += " ponder " + line[1];
  Send(answer);
}

// Parses the "go" line into the limits, searches and answers with "bestmove".
void HandleGo(const std::string& line) {
  if (!engineReady || newGameNeeded) ApplyOptionsKeepingPosition();
  if (positionRefused) {
    Send("info string no search: the last position was refused");
    Send("bestmove 0000");
    return;
  }
  pondering = false;
  const GoRequest request = ParseGo(Words(line));
  ResetClockForNewGame();
  ApplyClock(request);
  const bool timed = request.fixedTime || request.clock[position.sideToMove];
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
  const SearchResult result = Think(gameWorker, limits, &uciReporter);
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
      MoveToCoordinates(best, text);
      shownLine.push_back(text);
      shownDepth = 1;
      shownScore = result.score;
    }
    SendInfo(shownDepth, shownScore, shownLine, 0, result.nodes);
  }
  AnswerBestMove(best, shownLine);
}

void Handshake() {
  Send(std::string("id name ") + EngineName + " " + EngineVersion);
  Send(std::string("id author ") + EngineAuthor);
  PrintOptions();
  Send("uciok");
}

// One command line; false for "quit".
bool HandleLine(const std::string& line) {
  const std::string word = FirstWord(line);
  if (word == "uci")
    Handshake();
  else if (word == "isready")
    Send("readyok");
  else if (word == "setoption")
    HandleSetOption(line);
  else if (word == "ucinewgame") {
    NewGame();
    lastPosition.clear();
  } else if (word == "position")
    HandlePosition(line);
  else if (word == "go")
    HandleGo(line);
  else if (word == "quit")
    return false;
  else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register" || word.empty()) {
  } else {
    Send("info string unknown command: " + Echo(word));
  }
  return true;
}
}  // namespace

int RunUciLoop(const std::string& first) {
  // The start-up banner ends in a prompt without its newline: end that line before the first answer.
  fputs("\n", stdout);
  outputSink = ForwardCoreText;
  searchInputWatch = WatchInput;
  if (!HandleLine(first)) return 0;
  std::string line;
  while (NextLine(uciInput, line))
    if (!HandleLine(line)) break;
  return 0;
}
