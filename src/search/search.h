// search/search.h — iterative deepening, alpha-beta, quiescence, move ordering, clock and output.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "board/board.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "table/table.h"

constexpr int NotProbed = -2;
constexpr int MaxSearchDepth = 80;

// One move of a principal line, with its text as the line was found: a move the quiescence search
// found directly below the horizon reads ".e4xd5".
struct PathMove {
  char text[8];
  Move move;
};

// No time limit: the search stops for its depth, its nodes, a found mate or a command only.
constexpr int64_t NoTimeLimit = INT64_MAX;
// The longest principal line a search keeps. A line runs at most 80 plies of full width and then
// captures and the evasions between them, which the material on the board bounds well below this; a
// longer one would lose only its tail. Every search thread holds a line of this length per ply.
constexpr int MaxLineLength = 256;

// A principal line from a node, its first move the node's own.
struct PathLine {
  int length;
  PathMove moves[MaxLineLength];
};

// Everything one search may do. LimitsForMove gives the game clock's part; the front end adds its own
// (analysis, nodes, root moves ...) and hands the whole to Think.
struct SearchLimits {
  int depth = MaxSearchDepth;  // the deepest iteration; 0 searches the captures of the position only
  // No iteration starts once the search has used targetMs; a running one stops at hardLimitMs. In
  // milliseconds of the search's clock (node time under "nps").
  int64_t targetMs = NoTimeLimit;
  int64_t hardLimitMs = NoTimeLimit;
  // The target is a share of a running clock: an iteration starts only while half of it is left.
  bool clockShare = false;
  int32_t nodesPerSecond = 0;  // "nps": the clock runs on nodes, this many to the second; 0 on the wall clock
  bool analysis = false;       // no clock, and neither a found mate nor a lost score ends it
  uint64_t nodes = 0;          // the search stops once it has visited this many nodes; 0 none
  int mateMoves = 0;           // the search stops at a mate in at most this many moves; 0 none
  int onlyMoveCount = 0;       // the root moves to search, when not all of them
  Move onlyMoves[MaxMoves];
  int multiPv = 1;  // the best this many root moves are searched, each to an exact score
};

// A line as the search hands it to its reporter: everything the front end writes of it.
struct LineReport {
  int depth;
  int16_t score;
  int index;             // which line: 0 the best
  const PathLine* line;  // from the root, its first move the root move
  uint64_t nodes;        // visited so far
  // The root's ply on the board the search reports from: the search stands deeper, with the root move
  // made, and a reporter that reads the line from the root walks back to it.
  uint16_t rootPly;
  bool shortestMateFound;  // an analysis found the shortest mate
};

// What a running search tells the front end; each front end writes it in its own protocol. The calls
// that may show a line answer whether they did: a search cut short plays the first move of the last
// line shown.
struct SearchReporter {
  bool (*firstRootMove)(const LineReport& best);  // an iteration's first root move is searched
  bool (*newBestMove)(const LineReport& best);    // a later root move became the best
  bool (*iterationDone)(const LineReport& best);  // an iteration ended with every root move searched
  void (*noLegalMove)(bool mated);                // the side to move is mated or stalemated
  // With several lines to search (multiPv > 1, and more than one root move) this alone
  // reports: line `index` (0 the best) is searched to `depth` and its score is exact.
  bool (*lineDone)(const LineReport& line);
};

// What a search hands back. With no legal move (or none searched) `move.from` is 0 and the score 0.
struct SearchResult {
  Move move{};
  int16_t score = 0;
  int depth = 0;         // the last iteration started; it may be cut short
  uint64_t nodes = 0;    // the nodes the search visited itself
  bool aborted = false;  // a command stopped the search: no move may be played
  // The principal line of the last line the reporter showed, from the root; empty when it showed none.
  // A search cut short plays its first move.
  int lineLength = 0;
  Move line[MaxLineLength];
};

// --- one search's state, and what its searches share ---
// A move's place in the order, kept beside its list while a node takes its moves one by one: what the
// subtrees searched in between cannot change, made once per move; the history is read at each comparison.
struct OrderKey {
  uint64_t rank;         // recapture, promotion and victim, mover value, mover code: higher first
  int32_t tableGain;     // the mover's piece-square gain
  uint16_t historySlot;  // from * SquareCount + to
  uint16_t index;        // the move's place in its list
};

// What one search changes: its board context (position, checks and pins, generator counts, terms),
// the history table, the move keys of each ply of the line, the principal lines of the root moves, the
// node counts and the progress figures. Each search runs on a worker of its own; the game is played
// on gameWorker's board, and its searches run there.
struct alignas(64) Worker : BoardContext {
  // Ten minutes of analysis pass 2^32 nodes: the counts are 64 bits wide.
  uint64_t nodeCount = 0, interiorNodes = 0, leafNodes = 0, quiesceNodes = 0, creditedNodes = 0;
  uint32_t illegalTtMoves = 0;
  // Nodes left until the input and the clock are looked at again.
  int pollCountdown = 1;
  // The root's ply: mate distances count from it.
  uint16_t startPly = 0;
  // Progress figures for the analysis status line.
  int currentDepth = 0, currentRootIndex = 0, rootMoveCount = 0;
  Move currentRootMove{};
  uint16_t historyTable[2][SquareCount][SquareCount] = {};
  // The root moves in search order, held apart from the root ply's frame.
  Move rootMoves[MaxMoves];
  // The root moves' lines, each its root move first, in the order of the root moves: pointers into
  // rootLineStore, so that a move and its line come to the front together.
  PathLine* rootLines[MaxMoves] = {};
  PathLine rootLineStore[MaxMoves];
  // The line of the node at ply p lives in lineOfPly[p]: a node hands its continuation down in the
  // frame below it and takes back what its child leaves there.
  PathLine lineOfPly[MaxPlies];
  // The keys of the nodes on the current line, one array per ply, grown to the longest list seen there.
  std::vector<OrderKey> keysOfPly[MaxPlies];
  // The lines searched, best first: the first `searchLines` root moves, each with its own exact score.
  int searchLines = 1;
  // A stop rule fired while several lines are searched: the other lines of the iteration come first.
  bool stopAfterIteration = false;
  // The last line this search showed, and its score: when the search is cut short, its move is the
  // one played. No line shown leaves it empty.
  int shownLength = 0;
  int16_t shownScore = 0;
  Move shownLine[MaxLineLength];
  // A helper's worker searches beside the main search: it tells nobody, stops nothing and plays no
  // move; it only fills the table the threads share; some search each iteration one deeper.
  bool helper = false;
  int depthOffset = 0;
  // The thread's node count as it last published it, for the other threads' limits and reports.
  std::atomic<uint64_t> publishedNodes{0};
  // Several threads search the tree: a node puts last the moves another thread is searching, kept
  // per ply until the node's other moves are searched.
  bool sharesTree = false;
  std::vector<Move> deferredOfPly[MaxPlies];
};
extern Worker gameWorker;

// What every search of the process shares: its limits, its reporter, and the flags that stop it. The
// flags are set by the protocol thread's input watch and read by the search: atomic.
struct alignas(64) SearchShared {
  std::atomic<bool> stopSearch{false};
  std::atomic<bool> shortestMateFound{false};
  // Set when a command stopped the search and no move may be played.
  std::atomic<bool> searchAborted{false};
  // Set when the input watch or the hard time limit stopped the search.
  std::atomic<bool> searchInterrupted{false};
  // "?", the hard limit or the end of input asked for the move; it is played once one is searched.
  std::atomic<bool> moveNowRequested{false};
  // The clock's hard limit asked for it: the best root move the search has is played, not the line
  // last shown, which may be the last iteration's when a later root move proved better since.
  std::atomic<bool> hardLimitReached{false};
  // Counts the searches, so that a watch can tell a new one.
  uint32_t searchNumber = 0;
  double searchStart = 0;
  int64_t searchStartMs = 0;
  // The running search's limits and its reporter (nullptr: it tells nothing).
  SearchLimits limits;
  const SearchReporter* reporter = nullptr;
  // The worker of the running (or last) search's main thread: the one that talks and decides.
  const Worker* mainWorker = &gameWorker;
};
extern SearchShared searchShared;

// --- the threads that search ---
// The most threads a search may run on: the main one and helpers.
constexpr int MaxSearchThreads = 256;
// How many threads each search runs on, 1 to MaxSearchThreads: the caller's and count - 1 helpers,
// each with a worker of its own. The helpers are started here and kept for the searches to come.
// Never while a search runs.
void SetSearchThreads(int count);
int SearchThreads();
// The nodes of the running (or last) search over all its threads.
uint64_t SearchNodes(const Worker& main);
// Waits while the nodes every thread published come to `limit` or more, until the search stops.
void HoldAtNodeLimit(uint64_t limit);
// The helpers start on the main worker's root, each with its own copy of the position, and search
// until StopHelpers; it returns once all of them have stopped. StartHelpers returns how many started.
int StartHelpers(const Worker& main);
void StopHelpers();
// The moves the threads of a search are in, each by its key (position and move): a move one thread
// searches, another takes up last. A key of 0 stands for none, so such a move is never marked.
inline uint64_t MoveKey(const Worker& w, const Move& m) {
  const uint64_t code = uint64_t(m.from) | uint64_t(m.to) << 10 | uint64_t(m.promotion) << 20;
  return w.position.hashKey[w.position.ply] ^ ((code + 1) * 0x9E3779B97F4A7C15ull);
}
bool AnotherThreadSearches(uint64_t moveKey);
void StartMoveSearch(uint64_t moveKey);
void EndMoveSearch(uint64_t moveKey);
// A helper's part of a search: the root moves, the iterations, nothing reported.
void HelperSearch(Worker& w);

// Searches the worker's position within `limits`, telling `reporter` (nullptr: nobody) what it finds.
SearchResult Think(Worker& w, const SearchLimits& limits, const SearchReporter* reporter);
void SortRootMoves(const Worker& w, Move* list, int n);
void PromoteMove(Move* list, int n, const Move& m);

// The node's line is the worker's lineOfPly at its ply: it comes in as the line the last iteration
// found there (empty: none) and leaves as the one this search found.
int16_t AlphaBeta(Worker& w, int depth, int16_t alpha, int16_t beta);
// The line of one move, written as the position before it shows it.
void SetLineMove(BoardContext& ctx, PathLine& line, const Move& move);
// The line's continuation into the frame of the ply below, where the child's search starts from it.
void HandDown(const PathLine& line, PathLine& below);
// What the child's search left below becomes the line's continuation.
void TakeBack(PathLine& line, const PathLine& below);
// Looks at the clock and through the front end's input watch at what arrived; may stop the search.
void PollDuringSearch(Worker& w);
// How far a running search has come, for the front end's status lines.
struct SearchProgress {
  uint64_t nodes;
  int depth;          // the iteration running
  int rootIndex;      // the root move being searched, counted from 0
  int rootMoveCount;  // 0 until the root moves are generated
  Move rootMove;
};
// The front end's look at its input during a search, handed the search's progress; it answers what it
// can and may stop the search. Process-wide, and called from the protocol thread's poll only.
extern void (*searchInputWatch)(const SearchProgress& progress);
// Stops the search once its first root move is searched; the best move so far is played.
void RequestMoveNow();
// Stops the search at once: no move is played.
void AbortSearch();
// The running search (and a "go" waiting for its stop) is no analysis any more: the clock rules apply.
void EndAnalysis();
// The running endless search becomes the timed search of a move (a ponder hit): the target, hard limit
// and clock rules of `plan` replace its own, and its clock starts now. Its depth stays.
void TimeRunningSearch(const SearchLimits& plan);

// The score a quiescence node stands on: exact for mate and stalemate, -ScoreInfinity in check with a
// move, else the static balance narrowed by the stored bound; ttDepth NotProbed looks the table up.
int16_t StandPat(Worker& w, int ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttSize);
int16_t Quiesce(Worker& w, int16_t alpha, int16_t beta, int storedDepth, int16_t storedValue, uint8_t storedBound,
                uint32_t storedSize);
// -1 when a is searched before b, 1 when b before a, 0 when nothing tells them apart.
int CompareMoves(const Worker& w, const Move& a, const Move& b);
// The best-first selection of one node's moves: a heap of their keys.
struct MoveSelection {
  const Move* list;
  OrderKey* heap;
  const uint16_t* history;  // the side to move's history table
  int remaining;            // moves not taken yet: heap[0..remaining)
  int listLength;           // moves in the list
  int keyedLastTo;          // the last move's square the keys were made for
  int firstBest;            // the move taken first while the heap is not built yet; -1 once it is
};
// The keys of the node's moves, in a heap but for its root; the list must outlive the selection.
// `historyFixed`: the side to move's history cannot change before the second move is taken.
MoveSelection StartSelection(Worker& w, const Move* list, int n, bool historyFixed);
// The best move not taken yet; n calls take each move of the list once.
Move NextBest(BoardContext& ctx, MoveSelection& s);
void ClearHistoryTable(Worker& w);

// --- the running search's clock ---
// The running search's clock is the protocol thread's: only it looks at the time during a search.
// The running search's clock starts now.
void StartClock();
bool TimeIsUp();
// Called as each iteration ends: whether the next one may start. On a clock at most half the target
// may be used; the hard limit stops what started too late.
bool IterationMayStart();
// What the running search has used of its clock (node time under "nps").
int64_t SearchUsedMs();
int64_t SearchUsedUs();
double ElapsedSeconds();
int32_t ElapsedCentiseconds();
int64_t NowMs();

// --- output ---
// A score that announces a mate: beyond any material balance.
inline bool IsMateScore(int16_t score) { return score >= MateThreshold || score <= -MateThreshold; }
void PrintTableRemaining();
// The node counts of the search the worker ran.
void PrintNodeStatistics(const Worker& w, double elapsed);
// The table figures of the search the worker ran (its own probes and stores; the fill is all threads').
void PrintTableStatistics(const Worker& w);
void PrintGeneratorStatistics();
