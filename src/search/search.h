// search/search.h — iterative deepening, alpha-beta, quiescence, move ordering, clock and output.
#pragma once
#include <cstdint>
#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"

constexpr int NotProbed = -2;
constexpr int MaxSearchDepth = 80;

// One element of a principal line.
struct PathMove {
  char text[8];
  Move move;
  PathMove* next;
};

// --- search-wide state ---
extern bool stopSearch;
extern uint16_t startPly;
extern bool shortestMateFound;
extern uint32_t nodeCount, interiorNodes, leafNodes, quiesceNodes, creditedNodes, illegalTtMoves;
extern uint16_t historyTable[2][153][153];
extern PathMove* rootLines[MaxMoves];
// Set when a command stopped the search and no move may be played.
extern bool searchAborted;
// Progress figures for the analysis status line.
extern int currentDepth, currentRootIndex, rootMoveCount;
extern Move currentRootMove;

// What one search may do beyond the game's clock and depth; the front end fills it in before Think.
struct SearchLimits {
  bool analysis = false;  // no clock, and neither a found mate nor a lost score ends it
  uint32_t nodes = 0;     // the search stops once it has visited this many nodes; 0 none
  int mateMoves = 0;      // the search stops at a mate in at most this many moves; 0 none
  int onlyMoveCount = 0;  // the root moves to search, when not all of them
  Move onlyMoves[MaxMoves];
  int multiPv = 1;        // the best this many root moves are searched, each to an exact score
};
extern SearchLimits searchLimits;

// What a running search tells the front end; each front end writes it in its own protocol. The calls
// that may show a principal line (rootLines[0]) answer whether they did: a search cut short plays the
// first move of the last line shown.
struct SearchReporter {
  bool (*firstRootMove)(int depth, int16_t score);  // an iteration's first root move is searched
  bool (*newBestMove)(int depth, int16_t score);    // a later root move became the best
  bool (*iterationDone)(int depth, int16_t score);  // an iteration ended with every root move searched
  void (*noLegalMove)(bool mated);                  // the side to move is mated or stalemated
  // With several lines to search (searchLimits.multiPv > 1, and more than one root move) this alone
  // reports: line `index` (rootLines[index], 0 the best) is searched to `depth` and its score is exact.
  bool (*lineDone)(int depth, int16_t score, int index);
};
// nullptr: the search tells nothing (tools and tests).
extern const SearchReporter* searchReporter;

// The engine set up for a new game: settings file, keys, board, tables and time control, in this order.
// `afterSettings`, when given, runs once the settings file is read: a front end's own settings win.
void InitEngine(void (*afterSettings)() = nullptr);
// What InitEngine sets up, silently and from a fixed key seed: for tools and tests.
void InitEngineTables(uint32_t seed, int tableBits);

void Think(int depthLimit, Move& bestMove, int16_t& score);
void SortRootMoves(Move* list, int n);
void PromoteMove(Move* list, int n, const Move& m);

int16_t AlphaBeta(int depth, int16_t alpha, int16_t beta, PathMove** slot);
void FreePath(PathMove* element);
void NewPathElement(PathMove** slot, const Move& move);
bool TtMovePlausible(const Move& move);
// Looks at the clock and through the front end's input watch at what arrived; may stop the search.
void PollDuringSearch();
// The front end's look at its input during a search; it answers what it can and may stop the search.
extern void (*searchInputWatch)();
// Stops the search once its first root move is searched; the best move so far is played.
void RequestMoveNow();
// Stops the search at once: no move is played.
void AbortSearch();
// Counts the searches, so that a watch can tell a new one.
extern uint32_t searchNumber;

// The score a quiescence node stands on: exact for mate and stalemate, -ScoreInfinity in check with a
// move, else the static balance narrowed by the stored bound; ttDepth NotProbed looks the table up.
int16_t StandPat(int ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttSize);
int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int storedDepth, int16_t storedValue,
                uint8_t storedBound, uint32_t storedSize);
int CompareMoves(const Move& a, const Move& b);
void SiftDownBest(Move* list, int k, int last);
void ClearHistoryTable();

// --- time management ---
enum BudgetKind { BudgetNone, BudgetClock, BudgetFixedTime, BudgetFixedDepth };
// timeBudget: the target of a move on a clock, the time of "st", or no limit; in milliseconds.
extern int32_t timeBudget, movesPerControl, levelBase, opponentTime;
extern int32_t levelMoves;        // moves per control as "level" gave them; 0 for one clock for the game
extern int32_t levelIncrementMs;  // the increment per move of "level"
extern double searchStart;
extern int64_t searchStartMs;
extern int budgetKind;
// Moves of either side played since the game began: a repeating control counts its moves from them.
extern int32_t movesPlayed;
// The depth limit of the game's searches ("sd").
extern int8_t maxDepth;
extern int32_t lastClockMs;       // the engine's remaining time from the last clock report, in ms
extern int64_t hardLimitMs;       // a running search stops once it has used this much; <0 none
extern int64_t clockHardLimitMs;  // the hard limit the clock's plan gives the next search
extern bool lastMoveOfControl;    // the move to make is the last before the clock is refilled
extern bool clockReported;        // a clock report came since the game began
extern int32_t nodesPerSecond;    // "nps": nodes that count as one second of the clock; 0 none

void StartClock();
bool TimeIsUp();
// Called as each iteration ends: whether the next one may start. On a clock it must be expected to
// end within the target, judged by how the last iterations grew.
bool IterationMayStart();
// What the running search has used of its clock (node time under "nps").
int64_t SearchUsedMs();
int64_t SearchUsedUs();
void SetNodesPerSecond(int32_t rate);
double ElapsedSeconds();
int32_t ElapsedCentiseconds();
int64_t NowMs();
// "level": moves per control (0: the whole game), base and increment.
void SetLevel(int32_t moves, int64_t baseMs, int32_t incrementMs);
void SetOpponentTime(int32_t centiseconds);
// The engine's own clock, its increment and the moves to the next control (0: none): the budget
// of the next search.
void AllotClock(int64_t clockMs, int32_t incrementMs, int32_t movesToGo);
// "time" in centiseconds, under the control "level" set.
void AllotTime(int32_t centiseconds);
void SetFixedTime(int32_t milliseconds);
void SetFixedDepth(int depth);
void ResetClockForNewGame();

// --- output ---
void PrintTableRemaining();
void PrintNodeStatistics(double elapsed);
void PrintTableStatistics();
void PrintGeneratorStatistics();
// Score as GUIs show it: centipawns, or 100000 + moves for a mate.
int ScoreForGui(int16_t score);
// For a mate score, the moves to the mate: negative when the side to move is mated.
int MateMoves(int16_t score);

// --- bench ---
// Fixed-depth searches of fixed positions, each from a fresh engine with the same keys: one line per
// position, then "Nodes: N" and "NPS: M". The node total at BenchDepth is the search's signature.
constexpr int BenchDepth = 6;
constexpr uint32_t BenchSeed = 20261221;
extern const char* const benchPositions[];
extern const int benchPositionCount;
bool RunBench(int depth, uint32_t seed = BenchSeed);
