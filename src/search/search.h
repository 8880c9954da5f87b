// search/search.h — iterative deepening, alpha-beta, quiescence, move ordering, clock and output.
#pragma once
#include <cstdint>
#include "board/board.h"

constexpr int16_t ScoreInfinity = 16000;
constexpr int16_t MateScore = 10000;
constexpr int16_t LosingScore = -9900;
constexpr int NotProbed = -2;
constexpr int MaxSearchDepth = 80;
// Table ageing measures root plies up to here; mate distances count from any root ply.
constexpr int MaxStartPly = 455;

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

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int storedDepth, int16_t storedValue,
                uint8_t storedBound, uint32_t storedSize);
int CompareMoves(const Move& a, const Move& b);
void SiftDownBest(Move* list, int k, int last);
void ClearHistoryTable();

// --- time management ---
constexpr int32_t NoTimeLimit = INT32_MAX;
enum BudgetKind { BudgetNone, BudgetClock, BudgetFixedTime, BudgetFixedDepth, BudgetAnalysis };
extern int32_t timeBudget, movesPerControl, levelBase, opponentTime, clockLead, controlExtra;
extern double searchStart;
extern int64_t searchStartMs;
extern int budgetKind;
extern int32_t lastClockMs;     // the engine's remaining time from the last "time", in ms
extern int64_t hardLimitMs;     // a running search stops once it has used this much; <0 none
extern bool clockReported;      // a "time" came since the game began
extern bool depthLimitGiven;    // "sd" set the depth limit of this game
extern int32_t nodesPerSecond;  // "nps": nodes that count as one second of the clock; 0 none
// Set for an analysis: no budget and no hard limit, whatever the game's limits are.
extern bool untimedSearch;

void StartClock();
bool TimeIsUp();
// What the running search has used of its clock, in milliseconds (node time under "nps").
int64_t SearchUsedMs();
void SetNodesPerSecond(int32_t rate);
double ElapsedSeconds();
int32_t ElapsedCentiseconds();
int64_t NowMs();
void SetLevel(int32_t moves, int32_t base);
void SetOpponentTime(int32_t centiseconds);
void AllotTime(int32_t centiseconds);
void SetFixedTime(int32_t milliseconds);
void SetFixedDepth(int depth);
void SetNoTimeLimit();
void ResetClockForNewGame();

// --- output ---
void PrintThinkingLine(int depth, int16_t score);
void PrintPath(const PathMove* first);
void PrintTableRemaining();
void PrintNodeStatistics(double elapsed);
void PrintTableStatistics();
void PrintGeneratorStatistics();
// Score as GUIs show it: centipawns, or 100000 + moves for a mate.
int ScoreForGui(int16_t score);
