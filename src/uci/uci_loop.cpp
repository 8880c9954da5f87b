// uci/uci_loop.cpp — the UCI command loop: handshake, options, positions, searches and their output.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "board/board.h"
#include "config/config.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"
#include "uci/uci.h"
#include "uci/uci_input.h"

namespace {
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// --- output ----------------------------------------------------------------------
void Send(const std::string& line) {
  fputs((line + "\n").c_str(), stdout);
  fflush(stdout);
}

// Set while a game is set up: the settings and table listings of a new game are no news to a GUI.
bool settingUp = false;

// The core's messages reach the GUI as "info string" lines; empty lines are dropped.
void ForwardCoreText(const char* text) {
  if (settingUp) return;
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
    {"pawn_value", &pawnValue, 140, 1, 1000, false, 0},
    {"knight_value", &knightValue, 400, 1, 3000, false, 0},
    {"bishop_value", &bishopValue, 400, 1, 3000, false, 0},
    {"rook_value", &rookValue, 600, 1, 5000, false, 0},
    {"queen_value", &queenValue, 1200, 1, 10000, false, 0},
    {"pawn_value_endgame", &pawnValueEndgame, 160, 1, 1000, false, 0},
    {"knight_value_endgame", &knightValueEndgame, 440, 1, 3000, false, 0},
    {"bishop_value_endgame", &bishopValueEndgame, 460, 1, 3000, false, 0},
    {"rook_value_endgame", &rookValueEndgame, 640, 1, 5000, false, 0},
    {"queen_value_endgame", &queenValueEndgame, 1200, 1, 10000, false, 0},
    {"castling_incentive", &castlingIncentive, 80, 0, 1000, false, 0},
};
constexpr int32_t DefaultHashMb = 10, MaxHashMb = 199;
int32_t hashMb = DefaultHashMb;
bool hashSet = false;
bool engineReady = false;    // InitEngine has run
bool newGameNeeded = false;  // an option that only a new game can apply was changed

void PrintOptions() {
  Send("option name Hash type spin default " + std::to_string(DefaultHashMb) + " min 1 max " +
       std::to_string(MaxHashMb));
  Send("option name Clear Hash type button");
  for (const SpinOption& o : evalOptions)
    Send(std::string("option name ") + o.name + " type spin default " + std::to_string(o.defaultValue) + " min " +
         std::to_string(o.min) + " max " + std::to_string(o.max));
}

// What setoption chose, applied over what the settings file set.
void ApplyChosenOptions() {
  for (const SpinOption& o : evalOptions)
    if (o.set) *o.value = o.chosen;
  if (hashSet) nrTtBits = TableBitsForMegabytes(hashMb, nrTtBits);
}

// The start position as a new game sets it up: its piece lists in the order the move generator expects
// of a game from the start, which a FEN would not give.
PositionSnapshot startPosition;

void NewGame() {
  settingUp = true;
  InitEngine(ApplyChosenOptions);
  settingUp = false;
  SavePosition(startPosition);
  engineReady = true;
  newGameNeeded = false;
}

bool ParseInteger(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

void SetOption(const std::string& name, const std::string& value) {
  if (name == "Clear Hash") {
    if (engineReady) AllocateTransTable(ttIndexBits);
    return;
  }
  int32_t v = 0;
  const bool number = ParseInteger(value, v);
  if (name == "Hash") {
    if (!number || v < 1 || v > MaxHashMb) {
      Send("info string Hash must be a number from 1 to " + std::to_string(MaxHashMb) + "; it stays " +
           std::to_string(hashMb));
      return;
    }
    hashMb = v;
    hashSet = true;
    nrTtBits = TableBitsForMegabytes(hashMb, nrTtBits);
    if (engineReady) AllocateTransTable(nrTtBits);
    return;
  }
  for (SpinOption& o : evalOptions)
    if (name == o.name) {
      if (!number || v < o.min || v > o.max) {
        Send("info string " + name + " must be a number from " + std::to_string(o.min) + " to " +
             std::to_string(o.max) + "; it stays " + std::to_string(o.set ? o.chosen : *o.value));
        return;
      }
      o.set = true;
      o.chosen = v;
      // Piece values are part of the position's sums: they change with the next game set up.
      newGameNeeded = true;
      return;
    }
  Send("info string no such option: " + name);
}

// "setoption name <name with blanks> [value <value>]"
void HandleSetOption(const std::string& line) {
  const size_t nameAt = line.find(" name ");
  if (nameAt == std::string::npos) return;
  const size_t valueAt = line.find(" value ", nameAt);
  std::string name = line.substr(nameAt + 6, valueAt == std::string::npos ? std::string::npos : valueAt - nameAt - 6);
  std::string value = valueAt == std::string::npos ? "" : line.substr(valueAt + 7);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!value.empty() && value.back() == ' ') value.pop_back();
  SetOption(name, value);
}

// --- positions -------------------------------------------------------------------
// The legal move whose coordinates are the word, or false.
bool FindMove(const std::string& word, Move& found) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(list, n);
  bool ok = false;
  for (int i = 0; i < n && !ok; i++) {
    char text[8];
    MoveToCoordinates(list[i], text);
    if (word == text) {
      found = list[i];
      ok = true;
    }
  }
  if (n > 0) ReleaseMoveList(list);
  return ok;
}

// Sets the position and plays the moves; on any fault the position before stays.
void HandlePosition(const std::string& line) {
  if (!engineReady || newGameNeeded) NewGame();
  std::istringstream in(line);
  std::string word, fen;
  in >> word >> word;  // "position", then "startpos" or "fen"
  const bool fromStart = word == "startpos";
  if (fromStart) {
    fen = StartFen;
    in >> word;
  } else if (word == "fen") {
    while (in >> word && word != "moves") fen += (fen.empty() ? "" : " ") + word;
  } else {
    Send("info string position needs startpos or fen");
    return;
  }
  PositionSnapshot saved;
  SavePosition(saved);
  const char* reason = nullptr;
  if (fromStart) {
    RestorePosition(startPosition);
  } else if (!SetupFen(fen.c_str()) || !PieceCountsPossible(&reason) || !PositionIsPlayable(&reason)) {
    RestorePosition(saved);
    Send(std::string("info string bad FEN, position unchanged: ") + (reason ? reason : fen));
    return;
  }
  int moves = 0;
  if (word == "moves")
    while (in >> word) {
      Move m{};
      if (ply >= MaxGamePlies || !FindMove(word, m)) {
        RestorePosition(saved);
        Send("info string illegal move " + word + ", position unchanged");
        return;
      }
      MakeMove(m);
      moves++;
    }
  // The plies of the game: the FEN's move number tells those before it.
  const char* numbers = strrchr(fen.c_str(), ' ');
  const int fullMove = numbers ? atoi(numbers + 1) : 1;
  movesPlayed = 2 * (fullMove > 1 ? fullMove - 1 : 0) + moves;
}

// --- the search ------------------------------------------------------------------
std::vector<std::string> shownLine;  // the last principal line shown, in coordinates
bool pondering = false;
int64_t lastCurrMoveMs = 0;
// What "go" asked for, kept for "ponderhit".
struct GoRequest {
  bool clock[2] = {false, false}, fixedTime = false;  // which of the times were given
  int32_t time[2] = {0, 0}, increment[2] = {0, 0};
  int32_t movesToGo = 0, moveTime = 0, depth = 0;
};

// "go movetime N" must be answered within N ms, and the first root move, the poll interval and the
// output take a little: the search aims a little short of it.
int32_t MoveTimeTarget(int32_t ms) {
  const int32_t target = ms - (10 + ms / 50);
  return target > 0 ? target : 0;
}
GoRequest request;

bool ShowInfo(int depth, int16_t score) {
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  std::string pv;
  shownLine.clear();
  for (const PathMove* e = rootLines[0]; e; e = e->next) {
    char text[8];
    MoveToCoordinates(e->move, text);
    shownLine.push_back(text);
    pv += std::string(" ") + text;
  }
  const int selDepth = int(shownLine.size()) > depth ? int(shownLine.size()) : depth;
  const bool mate = score >= 9900 || score <= -9900;
  const std::string value = mate ? "mate " + std::to_string(MateMoves(score)) : "cp " + std::to_string(ScoreForGui(score));
  const unsigned long nps = ms > 0 ? (unsigned long)(uint64_t(nodeCount) * 1000 / uint64_t(ms)) : 0;
  Send("info depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth) + " score " + value +
       " nodes " + std::to_string(nodeCount) + " nps " + std::to_string(nps) + " time " + std::to_string(ms) +
       " hashfull " + std::to_string(FillPermille()) + " pv" + pv);
  return true;
}

bool ShowNothing(int, int16_t) { return false; }

void NoLegalMove(bool mated) { Send(mated ? "info string no legal move: mate" : "info string no legal move: stalemate"); }

const SearchReporter uciReporter = {ShowNothing, ShowInfo, ShowInfo, NoLegalMove};

// The clock of the side to move, its increment and the moves to the control give the budget.
void ApplyClock() {
  const int own = sideToMove, other = 1 - sideToMove;
  if (request.fixedTime) SetFixedTime(MoveTimeTarget(request.moveTime));
  if (request.clock[own] && !request.fixedTime) {
    // A clock below zero (a GUI's margin overdrawn) is no time at all: a move at once.
    if (request.clock[other]) SetOpponentTime(request.time[other] > 0 ? request.time[other] / 10 : 0);
    AllotClock(request.time[own], request.increment[own], request.movesToGo);
  }
  if (request.depth > 0) SetFixedDepth(request.depth > MaxSearchDepth ? MaxSearchDepth : request.depth);
}

// While searching, "stop", "ponderhit", "isready" and "quit" act at once; the rest waits for the search.
void WatchInput() {
  PollUciInput();
  while (UciLineWaiting()) {
    std::istringstream in(PeekUciLine());
    std::string word;
    in >> word;
    if (word == "quit") exit(0);
    if (word == "isready") {
      Send("readyok");
    } else if (word == "stop") {
      pondering = false;
      searchLimits.analysis = false;
      RequestMoveNow();
    } else if (word == "ponderhit") {
      // The ponder search becomes the timed search, its clock starting now.
      pondering = false;
      searchLimits.analysis = false;
      StartClock();
    } else {
      break;  // handled after the search, in order
    }
    DropUciLine();
  }
  // Once the input is closed no "stop" can come: the search ends and answers.
  if (UciInputClosed()) {
    searchLimits.analysis = pondering = false;
    RequestMoveNow();
  }
  // Which root move is being searched, at most once a second.
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  if (ms >= 1000 && ms - lastCurrMoveMs >= 1000) {
    lastCurrMoveMs = ms;
    char text[8];
    MoveToCoordinates(currentRootMove, text);
    Send(std::string("info currmove ") + text + " currmovenumber " + std::to_string(currentRootIndex + 1));
  }
}

// Parses the "go" line into the limits, searches and answers with "bestmove".
void HandleGo(const std::string& line) {
  if (!engineReady || newGameNeeded) NewGame();
  request = GoRequest{};
  searchLimits = SearchLimits{};
  pondering = false;
  std::istringstream in(line);
  std::string word;
  in >> word;
  bool infinite = false, readingMoves = false;
  while (in >> word) {
    int32_t v = 0;
    auto number = [&](int32_t& into) {
      std::string text;
      if (in >> text && ParseInteger(text, v)) into = v;
    };
    if (word == "searchmoves") {
      readingMoves = true;
      continue;
    }
    static const char* const keywords[] = {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth",
                                           "nodes", "mate", "infinite", "ponder"};
    bool keyword = false;
    for (const char* k : keywords) keyword = keyword || word == k;
    // The list of root moves runs to the next keyword; a word in it that is no legal move is skipped.
    if (readingMoves && !keyword) {
      Move m{};
      if (searchLimits.onlyMoveCount < MaxMoves && FindMove(word, m))
        searchLimits.onlyMoves[searchLimits.onlyMoveCount++] = m;
      continue;
    }
    readingMoves = false;
    if (word == "wtime") {
      number(request.time[White]);
      request.clock[White] = true;
    } else if (word == "btime") {
      number(request.time[Black]);
      request.clock[Black] = true;
    }
    else if (word == "winc") number(request.increment[White]);
    else if (word == "binc") number(request.increment[Black]);
    else if (word == "movestogo") number(request.movesToGo);
    else if (word == "movetime") {
      number(request.moveTime);
      request.fixedTime = true;
    }
    else if (word == "depth") number(request.depth);
    else if (word == "nodes") {
      int32_t n = 0;
      number(n);
      searchLimits.nodes = n > 0 ? uint32_t(n) : 0;
    } else if (word == "mate") number(searchLimits.mateMoves);
    else if (word == "infinite") infinite = true;
    else if (word == "ponder") pondering = true;
  }
  if (searchLimits.mateMoves < 0) searchLimits.mateMoves = 0;
  ResetClockForNewGame();
  ApplyClock();
  const bool timed = request.fixedTime || request.clock[sideToMove];
  // Without a clock, a depth or a node count the search runs until "stop".
  if (infinite || pondering || (!timed && request.depth <= 0 && !searchLimits.nodes && !searchLimits.mateMoves))
    searchLimits.analysis = true;
  // A mate in N moves is found at N + N - 1 plies: no deeper search can find a shorter one.
  if (searchLimits.mateMoves > 0 && request.depth <= 0)
    request.depth = searchLimits.mateMoves < MaxSearchDepth / 2 ? 2 * searchLimits.mateMoves - 1 : MaxSearchDepth;
  if (!timed && !searchLimits.analysis) SetFixedDepth(request.depth > 0 ? request.depth : MaxSearchDepth);
  shownLine.clear();
  lastCurrMoveMs = 0;
  // The evaluation is prepared as for any engine move: endgame tables once the material is low,
  // and the census once moves were played.
  engineSide = sideToMove;
  if (EndgameMaterialReached()) endgameActive = 1;
  if (movesPlayed > 0) MaterialCensus();
  Move best{};
  int16_t score = 0;
  Think(maxDepth, best, score);
  // An infinite search that ended by itself answers only after "stop" (or "ponderhit").
  while ((searchLimits.analysis || pondering) && WaitForUciLine()) {
    std::istringstream words(PeekUciLine());
    std::string first;
    words >> first;
    if (first == "quit") exit(0);
    if (first == "isready") Send("readyok");
    if (first != "isready" && first != "stop" && first != "ponderhit") break;  // the loop handles it
    DropUciLine();
    if (first != "isready") break;
  }
  searchLimits = SearchLimits{};
  if (best.from == 0) {
    Send("bestmove 0000");
    return;
  }
  char text[8];
  MoveToCoordinates(best, text);
  std::string answer = std::string("bestmove ") + text;
  if (shownLine.size() >= 2 && shownLine[0] == text) answer += " ponder " + shownLine[1];
  Send(answer);
}

void Handshake() {
  Send("id name MirVane 1.20wb QT");
  Send("id author T.Kolsted");
  PrintOptions();
  Send("uciok");
}

// One command line; false for "quit".
bool HandleLine(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "uci") Handshake();
  else if (word == "isready") Send("readyok");
  else if (word == "setoption") HandleSetOption(line);
  else if (word == "ucinewgame") NewGame();
  else if (word == "position") HandlePosition(line);
  else if (word == "go") HandleGo(line);
  else if (word == "quit") return false;
  else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register" || word.empty()) {
  } else {
    Send("info string unknown command: " + word);
  }
  return true;
}
}  // namespace

int RunUciLoop(const std::string& first) {
  // The start-up banner ends in a prompt without its newline: end that line before the first answer.
  fputs("\n", stdout);
  outputSink = ForwardCoreText;
  searchReporter = &uciReporter;
  searchInputWatch = WatchInput;
  if (!HandleLine(first)) return 0;
  std::string line;
  while (NextUciLine(line))
    if (!HandleLine(line)) break;
  return 0;
}
