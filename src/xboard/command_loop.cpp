// xboard/command_loop.cpp — the protocol command loop, engine initialisation and the engine's turn.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "config/config.h"
#include "config/identity.h"
#include "config/text.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "engine/play_options.h"
#include "xboard/xboard.h"

int32_t forceMode = 1;
int32_t analyzeMode = 0, xboardMode = 0, icsMode = 0, engineInitialised = 0;
int32_t positionEdited = 0, showThinking = 1;
int16_t lastScore = 0;
int32_t suppressEmptyMoveError = 0;

namespace {
// Set while analysing: the position is to be analysed afresh at the top of the loop.
bool analysisPending = false;
// The game ended by resignation or a draw claim: the loop returns.
bool gameOver = false;
// "post" or "nopost" was given: the client chose, and "xboard" or "protover" no longer do.
bool thinkingChosen = false;

// Seconds with an optional fraction, as milliseconds.
bool ParseSeconds(const char* text, int32_t& milliseconds) {
  while (*text == ' ' || *text == '\t') text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  if (!isdigit(static_cast<unsigned char>(*text)) && !(*text == '.' && isdigit(static_cast<unsigned char>(text[1]))))
    return false;
  double v = 0;
  for (; isdigit(static_cast<unsigned char>(*text)); text++)
    if (v < 1e12) v = v * 10 + (*text - '0');
  if (*text == '.')
    for (double scale = 0.1; isdigit(static_cast<unsigned char>(*++text)); scale /= 10) v += (*text - '0') * scale;
  v *= 1000;
  if (negative) v = -v;
  milliseconds = int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v + (v >= 0 ? 0.5 : -0.5));
  return true;
}

// The base of "level": minutes, or minutes and seconds as in "0:30"; in milliseconds.
bool ParseLevelBase(const char* text, int64_t& milliseconds) {
  int32_t minutes, seconds = 0;
  if (!ParseNumber(text, minutes)) return false;
  const char* colon = strchr(text, ':');
  const char* end = text + strcspn(text, " \t");
  if (colon && colon < end && isdigit(static_cast<unsigned char>(colon[1]))) ParseNumber(colon + 1, seconds);
  milliseconds = int64_t(minutes) * 60000 + int64_t(seconds) * 1000;
  return true;
}

// The argument text after the command word.
const char* Argument(const char* line) {
  while (*line == ' ' || *line == '\t') line++;
  while (*line && !isspace(static_cast<unsigned char>(*line))) line++;
  while (*line == ' ' || *line == '\t') line++;
  return line;
}

// The first word of the text into a buffer of `size` bytes, cut to fit.
void CopyFirstWord(const char* text, char* word, size_t size) { snprintf(word, size, "%s", FirstWord(text).c_str()); }

void PrintFeatures() {
  printf("feature colors=1\n");
  printf("feature myname=\"%s %s by %s\"\n", EngineName, EngineVersion, EngineAuthor);
  printf("feature time=1\n");
  printf("feature pause=0\n");
  printf("feature sigint=0\n");
  printf("feature sigterm=0\n");
  printf("feature reuse=0\n");
  printf("feature draw=1\n");
  printf("feature random=0\n");
  printf("feature variants=\"normal,fischerandom\"\n");
  printf("feature setboard=1\n");
  printf("feature ping=1\n");
  printf("feature ics=1\n");
  printf("feature memory=1\n");
  printf("feature name=1\n");
  printf("feature analyze=1\n");
  printf("feature nps=1\n");
  printf("feature smp=1\n");
  printf("feature exclude=1\n");
  printf("feature option=\"MultiPV -spin 1 1 64\"\n");
  PrintPlayOptionFeatures();
  printf("feature done=1\n");
}

// Positions the search cannot play from get an error instead of a search.
bool RefuseUnplayablePosition() {
  const char* reason = nullptr;
  MakeRoomForMove();
  if (PositionIsPlayable(gameBoard, &reason)) return false;
  printf("tellusererror Illegal position: %s\n", reason);
  return true;
}

// The census of the evaluation, and the draw flags that its counts set.
void CensusOfMaterial() {
  MaterialCensus(gameBoard, engineSide);
  CensusDrawFlags(evalValues.censusCount);
}

void MakeEngineMove() {
  if (RefuseUnplayablePosition()) {
    forceMode = 1;
    return;
  }
  const EngineMovePrep prep = PrepareEngineMove();
  if (prep.endgameSwitched) EndgameBanner();
  if (prep.censusTaken) CensusDrawFlags(evalValues.censusCount);
  // A game's move comes from the book while the position is in it, unless a depth ("sd") limits the
  // search: a game at a fixed depth is searched, as UCI's "go depth" is.
  Move bookMove{};
  if (gameClock.budgetKind != BudgetFixedDepth && gameClock.maxDepth >= MaxSearchDepth && GameBookMove(bookMove)) {
    SearchResult fromBook;
    fromBook.move = bookMove;
    PlayEngineMove(fromBook);
    return;
  }
  PlayEngineMove(ThinkForGame(gameWorker, LimitsForMove(gameClock), &xboardReporter, false));
}

// An analysis has no limits of its own and leaves the game's clock and depth settings as they were.
void RunAnalysis() {
  analyzeMode = 1;
  forceMode = 1;
  if (RefuseUnplayablePosition()) return;
  CensusOfMaterial();
  SetPieceValues(gameBoard);
  ScaleEvalTables();
  SearchLimits limits;
  if (!AnalysisLimits(limits)) return;
  // The analysis searches for the side to move: its moves read as the engine's own.
  engineSide = position.sideToMove;
  const SearchResult result = Think(gameWorker, limits, &xboardReporter);
  if (result.move.from != 0) lastScore = result.score;
}

void StartAnalysis() {
  analyzeMode = 1;
  forceMode = 1;
  analysisPending = true;
}

void NewGame() {
  engineInitialised = 1;
  NewEngineGame();
  // A variant other than standard chess is named after "new".
  gameBoard.chess960 = false;
  // Analysis goes on through "new": the engine keeps out of the game.
  forceMode = analyzeMode ? 1 : 0;
  engineSide = Black;
  gameClock.movesPlayed = 0;
  if (icsMode) printf("tellics say Thanks for playing me!\n");
}

void SetColour(int colour) {
  const bool literal = settings.bookthinkerMode || positionEdited;
  if (colour == White)
    engineSide = literal ? White : Black;
  else
    engineSide = literal ? Black : White;
  // The side to move can change only where no move history depends on it.
  if (position.ply == 0) SetSideToMove(gameBoard, colour);
}

// From "xboard" on the engine's own lines are comments. `midLine`: the console's prompt ends the
// output so far; the first comment starts a line of its own.
void EnterXboardMode(bool midLine) {
  if (xboardMode) return;
  if (midLine) printf("\n");
  xboardMode = 1;
  outputSink = CommentInXboardMode;
}

// The first command needs no set-up before it when it does the set-up itself or ends the process.
bool SetsUpOrEnds(const char* word) {
  return strcmp(word, "new") == 0 || strcmp(word, "quit") == 0 || strcmp(word, "exit") == 0;
}

// Words that are no command: a move when the line holds none of these characters.
void ClassifyWord(const char* line, char* word) {
  if (!strpbrk(line, "ijklmopstuvwxyz90") || (gameBoard.chess960 && IsCastlingWord(word))) {
    ParseMove(word);
    return;
  }
  if (gameClock.movesPlayed == 0 || strcmp(word, "go") == 0) return;
  printf("Error (unknown command): %s\n", Echo(word).c_str());
}

// The command table, tested in this order; the order is behaviour.
//   quit exit go sd protover variant memory ics told whispered heardkibitz heardshout
//   heardsshout rating new edit white black force draw result st nps undo ping name
//   analyze time level easy hard hint accepted . ? computer otim post nopost rejected random
//   xboard, then setboard, remove, option, exclude and include.
void HandleCommand(char* line, char* word, bool prompted) {
  int32_t n;
  const char* arg = Argument(line);
  if (strcmp(word, "quit") == 0) {
    Terminate();
  } else if (strcmp(word, "exit") == 0 && !analyzeMode) {
    Terminate();
  } else if (strcmp(word, "go") == 0) {
    forceMode = 0;
    engineSide = position.sideToMove;
    ClassifyWord(line, word);
  } else if (strcmp(word, "sd") == 0) {
    if (ParseNumber(arg, n)) {
      // A depth of 0 would never end in a move; 80 is the deepest iteration.
      int depth = n < 1 ? 1 : n > MaxSearchDepth ? MaxSearchDepth : n;
      SetFixedDepth(depth);
      Say("\ndepth set to %d\n", depth);
    }
  } else if (strcmp(word, "protover") == 0) {
    // A client of version 2 reads thinking lines; before it, "xboard" alone said nothing of them.
    if (ParseNumber(arg, n) && n >= 2 && !thinkingChosen && searchShared.searchNumber == 0) showThinking = 1;
    PrintFeatures();
  } else if (strcmp(word, "variant") == 0) {
    char name[256];
    CopyFirstWord(arg, name, sizeof(name));
    // Chess960 keeps the coordinates of every other move; its castles are written O-O and O-O-O.
    if (strcmp(name, "normal") == 0 || strcmp(name, "fischerandom") == 0)
      gameBoard.chess960 = strcmp(name, "fischerandom") == 0;
    else
      printf("Error (unsupported variant):%s\n", Echo(name).c_str());
  } else if (strcmp(word, "memory") == 0) {
    if (!tableOptions.sizeLocked && ParseNumber(arg, n)) SetTableBits(TableBitsForMegabytes(n));
  } else if (strcmp(word, "cores") == 0) {
    if (ParseNumber(arg, n)) SetSearchThreads(n < 1 ? 1 : n > MaxSearchThreads ? MaxSearchThreads : int(n));
  } else if (strcmp(word, "ics") == 0) {
    icsMode = strlen(line) > 4 && line[4] == '-' ? 0 : 1;
  } else if (strcmp(word, "told") == 0) {
    printf("tellics kibitz %s\n", strlen(line) > 5 ? line + 5 : "");
    printf("tellics draw\n");
  } else if (strcmp(word, "whispered") == 0 || strcmp(word, "heardkibitz") == 0 || strcmp(word, "heardshout") == 0 ||
             strcmp(word, "heardsshout") == 0 || strcmp(word, "rating") == 0) {
  } else if (strcmp(word, "new") == 0) {
    NewGame();
  } else if (strcmp(word, "edit") == 0) {
    EditPosition();
  } else if (strcmp(word, "white") == 0) {
    SetColour(White);
  } else if (strcmp(word, "black") == 0) {
    SetColour(Black);
  } else if (strcmp(word, "force") == 0) {
    forceMode = 1;
    engineSide = Black;
  } else if (strcmp(word, "draw") == 0) {
    AnswerDrawOffer();
  } else if (strcmp(word, "result") == 0) {
    forceMode = 1;
    engineSide = Black;
  } else if (strcmp(word, "st") == 0) {
    if (ParseSeconds(arg, n)) SetFixedTime(n);
  } else if (strcmp(word, "nps") == 0) {
    if (ParseNumber(arg, n)) SetNodesPerSecond(n);
  } else if (strcmp(word, "undo") == 0) {
    char count[256];
    CopyFirstWord(arg, count, sizeof(count));
    UndoMoves(count);
  } else if (strcmp(word, "ping") == 0) {
    // The token comes back as written: the client matches it as text.
    char token[256];
    CopyFirstWord(arg, token, sizeof(token));
    printf("pong %s\n", token);
  } else if (strcmp(word, "name") == 0) {
    char name[256];
    CopyFirstWord(arg, name, sizeof(name));
    Say("opponent's name is %s\n", name);
    if (icsMode) printf("tellics say Mirvane is playing %s\n", name);
  } else if (strcmp(word, "analyze") == 0) {
    StartAnalysis();
  } else if (strcmp(word, "time") == 0) {
    if (ParseNumber(arg, n)) AllotTime(n);
  } else if (strcmp(word, "level") == 0) {
    int32_t moves, increment;
    int64_t base;
    const char* baseText = Argument(arg);
    if (ParseNumber(arg, moves) && ParseLevelBase(baseText, base))
      SetLevel(moves, base, ParseSeconds(Argument(baseText), increment) ? increment : 0);
  } else if (strcmp(word, "easy") == 0) {
    ponderEnabled = 0;
  } else if (strcmp(word, "hard") == 0) {
    ponderEnabled = 1;
  } else if (strcmp(word, "hint") == 0) {
    AnswerHint();
  } else if (strcmp(word, "accepted") == 0) {
  } else if (strcmp(word, ".") == 0) {
    // A status request with no search running: GUIs send it while analysing; nothing to report.
  } else if (strcmp(word, "?") == 0) {
    // Between searches there is nothing to hurry: the protocol ignores it here.
  } else if (strcmp(word, "computer") == 0) {
  } else if (strcmp(word, "otim") == 0) {
    if (ParseNumber(arg, n)) SetOpponentTime(n);
  } else if (strcmp(word, "post") == 0) {
    showThinking = 1;
    thinkingChosen = true;
  } else if (strcmp(word, "nopost") == 0) {
    showThinking = 0;
    thinkingChosen = true;
  } else if (strcmp(word, "rejected") == 0 || strcmp(word, "random") == 0) {
  } else if (strcmp(word, "xboard") == 0) {
    EnterXboardMode(false);
    // GUIs that never send "protover" read every line as a move or a result: they get thinking
    // lines only when they ask for them with "post".
    if (!thinkingChosen) showThinking = 0;
    // The prompt that came before must not be read as part of the feature command.
    printf(prompted ? "\nfeature done=0\n" : "feature done=0\n");
  } else if (strcmp(word, "setboard") == 0) {
    SetBoardFromFen(arg);
  } else if (strcmp(word, "remove") == 0) {
    UndoMoves("2");
  } else if (strcmp(word, "option") == 0) {
    SetEngineOption(arg);
  } else if (strcmp(word, "exclude") == 0 || strcmp(word, "include") == 0) {
    ChangeExcludedMoves(arg, word[0] == 'e');
  } else {
    ClassifyWord(line, word);
  }
}
}  // namespace

void PlayEngineMove(const SearchResult& result) {
  const Move best = result.move;
  if (best.from != 0) lastScore = result.score;
  // No move, or the search was stopped by a command that the loop now handles
  if (result.aborted) return;
  if (best.from == 0) {
    forceMode = 1;  // never leave the loop asking the engine to move again
    return;
  }
  // Resignation, draw claims and draw offers
  if (ResignRule() || InsufficientMaterialClaim()) {
    gameOver = true;
    return;
  }
  DrawOfferRule();
  // The move is sent and played.
  char coordinates[8], text[8];
  EngineMoveWord(best, coordinates);
  printf("move %s\n", coordinates);
  if (icsMode) {
    FormatMoveText(position, best, GameTextView(), text);
    printf("tellics whisper kibitz %s\n", text);
  }
  gameClock.movesPlayed++;
  MakeMove(gameBoard, best);
  RememberEngineMove(result);
}

void HandleLineAtOnce(const std::string& text) {
  char line[256], word[256];
  const size_t n = text.size() < sizeof(line) - 1 ? text.size() : sizeof(line) - 1;
  text.copy(line, n);
  line[n] = 0;
  CopyFirstWord(line, word, sizeof(word));
  HandleCommand(line, word, false);
}

void Terminate() {
  // The last line, after the client said "quit": it reads no more.
  printf("\nmirvane terminating!\n");
  if (icsMode) printf("tellics say mirvane terminating!\n");
  fflush(stdout);
  exit(0);
}

void ResetGameState() {
  resignStreak = 0;
  insufficientMaterial = 0;
  drawOfferPending = 0;
  positionEdited = 0;
  lastScore = 0;
  forgottenPlies = 0;
}

void NewEngineGame() {
  ResetGameState();
  InitEngine();
  ReportBook();
  forceMode = 0;
  suppressEmptyMoveError = 1;
}

int RunCommandLoop() {
  static char line[256];
  char word[256];
  forceMode = 1;
  gameBoard.textSides.forced = &forceMode;
  searchInputWatch = WatchInputDuringSearch;
  for (;;) {
    if (analyzeMode && analysisPending) {
      analysisPending = false;
      RunAnalysis();
      continue;
    }
    // A search stopped by a command must not start again before that command is handled.
    if (engineSide == position.sideToMove && !forceMode && StopHandled()) {
      MakeEngineMove();
      if (gameOver) return 0;
      continue;
    }
    // The opponent's time: the expected reply is searched until the real one comes.
    if (PonderIsDue()) {
      SearchResult reply;
      if (PonderUntilReply(reply)) PlayEngineMove(reply);
      if (gameOver) return 0;
      continue;
    }
    if (!ReadLine(line)) return 0;
    LineHandled();
    if (line[0] == '\n') continue;
    CopyFirstWord(line, word, sizeof(word));
    // GUIs that never send "new" start with moves, clocks or a position: the engine is ready for them
    // as after a "new" before it carries out the first command.
    // A first "xboard" sets up the game in xboard mode: its set-up lines are comments already.
    if (!engineInitialised && strcmp(word, "xboard") == 0) EnterXboardMode(true);
    if (!engineInitialised && !SetsUpOrEnds(word)) NewGame();
    const bool prompted = !xboardMode;
    if (prompted) printf("\n> ");
    if (analyzeMode && strcmp(word, "exit") == 0) {
      analyzeMode = 0;
      analysisPending = false;
      continue;
    }
    const uint16_t plyBefore = position.ply;
    const uint64_t keyBefore = position.hashKey[position.ply];
    HandleCommand(line, word, prompted);
    // A move, an undo or a new board leaves the position: every root move is back in the next one.
    if (position.ply != plyBefore || position.hashKey[position.ply] != keyBefore) IncludeAllMoves();
    // While analysing, whatever changed is analysed afresh.
    if (analyzeMode && !gameOver) analysisPending = true;
    if (gameOver) return 0;
  }
}
