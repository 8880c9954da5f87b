// search/think.cpp — iterative deepening at the root, root ordering and the end-of-search reports.
#include <cstdio>
#include <cstring>
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

SearchState searchState;

namespace {
void SiftDownWorst(Move* list, int k, int last) {
  const Move held = list[k];
  for (;;) {
    int c = 2 * k + 1;
    if (c > last) break;
    if (c < last && CompareMoves(list[c + 1], list[c]) == 1) c++;
    if (CompareMoves(list[c], held) != 1) break;
    list[k] = list[c];
    k = c;
  }
  list[k] = held;
}

// Moves root move i and its line to place `first`, the ones between shifting back in order.
void MoveToFront(Move* list, int first, int i) {
  const Move m = list[i];
  PathMove* line = searchState.rootLines[i];
  for (int j = i; j > first; j--) {
    list[j] = list[j - 1];
    searchState.rootLines[j] = searchState.rootLines[j - 1];
  }
  list[first] = m;
  searchState.rootLines[first] = line;
}

void AnnounceNoLegalMove() {
  const bool mated = IsAttacked(position.kingSquare[position.sideToMove], 1 - position.sideToMove);
  if (searchState.reporter) searchState.reporter->noLegalMove(mated);
}

// Root moves outside the ones the front end asked for are left out.
void KeepOnlyRequestedMoves(Move* list, int& n) {
  if (searchState.limits.onlyMoveCount == 0) return;
  int kept = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < searchState.limits.onlyMoveCount; j++)
      if (SameMove(list[i], searchState.limits.onlyMoves[j])) {
        list[kept++] = list[i];
        break;
      }
  n = kept;
}

void QuiescenceOnly() {
  BuildEvalTables();
  searchState.startPly = position.ply;
  SetTableRoot(position.ply);
  PathMove* line = nullptr;
  Quiesce(int16_t(-ScoreInfinity), ScoreInfinity, &line, NotProbed, 0, 0, 0);
  FreePath(line);
}

// The last line this search showed, and its score: when the search is cut short, its move is the one
// played. No line shown leaves it empty.
Move shownLine[MaxLineLength];
int shownLength;
int16_t shownScore;

void KeepShownLine(int16_t score) {
  shownLength = 0;
  for (const PathMove* e = searchState.rootLines[0]; e && shownLength < MaxLineLength; e = e->next)
    shownLine[shownLength++] = e->move;
  shownScore = score;
}

enum LineEvent { FirstRootMove, NewBestMove, IterationDone };

// The lines searched, best first: the first `searchLines` root moves, each with its own exact score.
int searchLines = 1;
// A stop rule fired while several lines are searched: the other lines of the iteration come first.
bool stopAfterIteration;

void ShowLine(LineEvent event, int d, int16_t score) {
  if (!searchState.reporter || searchLines > 1) return;
  bool (*report)(int, int16_t) = event == FirstRootMove ? searchState.reporter->firstRootMove
                                 : event == NewBestMove ? searchState.reporter->newBestMove
                                                        : searchState.reporter->iterationDone;
  if (report(d, score)) KeepShownLine(score);
}

// A mate in at most the requested number of moves ends the search.
bool RequestedMateFound(int16_t best) {
  return searchState.limits.mateMoves > 0 && best >= MateScore - (2 * int64_t(searchState.limits.mateMoves) - 1);
}

// Line `index` of several is done for this iteration; the first of them is the one a cut-short search plays.
void ShowFinishedLine(int d, int index, int16_t score) {
  if (!searchState.reporter || !searchState.reporter->lineDone) return;
  if (searchState.reporter->lineDone(d, score, index) && index == 0) KeepShownLine(score);
}

// A stop rule: at once with one line, after the iteration's last line with several.
void StopSearching() {
  if (searchLines > 1)
    stopAfterIteration = true;
  else
    searchState.stopSearch = true;
}

// Aspiration window around the last score; a result outside it is searched again at once.
void SearchFirstRootMove(int d, int first, int16_t& best) {
  int16_t alpha = int16_t(-ScoreInfinity), beta = ScoreInfinity;
  if (d > 1) {
    const int16_t pawn = terms.pieceValue[White | Pawn];
    alpha = int16_t(best - pawn);
    beta = int16_t(best + pawn);
  }
  PathMove** slot = &searchState.rootLines[first]->next;
  int16_t v = int16_t(-AlphaBeta(d - 1, int16_t(-beta), int16_t(-alpha), slot));
  if (searchState.stopSearch) {
    if (d == 1) best = 0;
    ShowLine(FirstRootMove, d, best);
  } else if (alpha < v && v < beta) {
    best = v;
    ShowLine(FirstRootMove, d, best);
  } else if (v <= alpha) {
    ShowLine(FirstRootMove, d, v);
    int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-v), ScoreInfinity, slot));
    best = searchState.stopSearch ? v : research;
  } else {
    ShowLine(FirstRootMove, d, v);
    int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-ScoreInfinity), int16_t(-v), slot));
    best = searchState.stopSearch ? v : research;
  }
}

// One iteration over the root moves from `first` on: the best of them ends at `first`, with its score in
// `best`. The moves before `first` are the better lines of this iteration, already searched.
void SearchRootMoves(Move* list, int first, int n, int d, int16_t& best) {
  for (int i = first; i < n; i++) {
    searchState.currentRootIndex = i;
    searchState.currentRootMove = list[i];
    MakeMove(list[i]);
    if (i == first) {
      SearchFirstRootMove(d, first, best);
    } else {
      PathMove** slot = &searchState.rootLines[i]->next;
      int16_t v = int16_t(-AlphaBeta(d - 1, int16_t(-best - 1), int16_t(-best), slot));
      if (v > best && !searchState.stopSearch) {
        int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-ScoreInfinity), int16_t(-v), slot));
        // A re-search cut short still proved the move better than the old best.
        best = searchState.stopSearch ? v : research;
        MoveToFront(list, first, i);
        if (!searchState.stopSearch) ShowLine(NewBestMove, d, best);
      }
    }
    UnmakeMove();
    // A move asked for before the first root move was searched is played now.
    if (searchState.moveNowRequested) searchState.stopSearch = searchState.searchInterrupted = true;
    if (searchState.stopSearch) break;
    // With several lines the shortest mate ends nothing: the other lines still deepen.
    if (best == MateScore - d) {
      if (searchState.limits.analysis) {
        searchState.shortestMateFound = true;
      } else if (searchLines == 1) {
        Say("# --> Shortest mate found, stop searching\n");
        searchState.stopSearch = true;
        break;
      }
    }
    if (RequestedMateFound(best)) {
      StopSearching();
      break;
    }
  }
}
}  // namespace

void SortRootMoves(Move* list, int n) {
  for (int k = n / 2 - 1; k >= 1; k--) SiftDownWorst(list, k, n - 1);
  for (int i = n - 1; i >= 1; i--) {
    SiftDownWorst(list, 0, i);
    const Move t = list[0];
    list[0] = list[i];
    list[i] = t;
  }
}

void PromoteMove(Move* list, int n, const Move& m) {
  for (int i = 0; i < n; i++)
    if (SameMove(list[i], m)) {
      for (int j = i; j > 0; j--) list[j] = list[j - 1];
      list[0] = m;
      return;
    }
}

SearchResult Think(const SearchLimits& limits, const SearchReporter* reporter) {
  SearchMakesMovesScope searchMovesOnly;
  // A fresh search: clock, counters, flags and empty root lines
  searchState.limits = limits;
  searchState.reporter = reporter;
  StartClock();
  moveCounters.movesGenerated = moveCounters.generatorCalls = 0;
  searchState.shortestMateFound = false;
  searchState.searchAborted = searchState.searchInterrupted = searchState.moveNowRequested = false;
  searchState.stopSearch = false;
  shownLength = 0;
  engineSide = position.sideToMove;
  memset(searchState.rootLines, 0, sizeof(searchState.rootLines));
  searchState.nodeCount = searchState.interiorNodes = searchState.leafNodes = searchState.quiesceNodes =
      searchState.creditedNodes = searchState.illegalTtMoves = 0;
  tableStats.reads = tableStats.hits = tableStats.writes = tableStats.collisions = 0;
  searchState.currentDepth = 0;
  searchState.currentRootIndex = 0;
  searchState.rootMoveCount = 0;
  searchState.pollCountdown = 1;
  searchState.searchNumber++;

  // Depth 0 searches the captures only; deeper ones are capped at the deepest iteration.
  SearchResult result;
  if (limits.depth == 0) {
    QuiescenceOnly();
    return result;
  }
  const int maxIteration = limits.depth < MaxSearchDepth ? limits.depth : MaxSearchDepth;
  // Mate distances count from the root, however long the game is.
  searchState.startPly = position.ply;
  SetTableRoot(position.ply);
  // Without time stamps the table ages by one search; the history starts empty, the evaluation tables anew.
  if (tableOptions.transpo) {
    if (!tableOptions.timeStamp) AgeTransTable();
    if (settings.showHashStats) PrintTableRemaining();
  }
  ClearHistoryTable();
  BuildEvalTables();

  // The root moves, ordered once, the table move first
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(list, n);
  if (n > 0) KeepOnlyRequestedMoves(list, n);
  if (n == 0) {
    if (list) ReleaseMoveList(list);
    AnnounceNoLegalMove();
    return result;
  }
  searchState.rootMoveCount = n;
  SortRootMoves(list, n);
  if (tableOptions.transpo) {
    TtProbe probe;
    if (ProbeTransTable(probe)) {
      if (!TtMovePlausible(probe.move)) {
        char text[8];
        MoveToText(probe.move, text);
        Say("# Illegal move: %s\n", text);
        searchState.illegalTtMoves = 1;
      } else if (tableOptions.move) {
        PromoteMove(list, n, probe.move);
      }
    }
  }
  // One line per root move
  for (int i = 0; i < n; i++) NewPathElement(&searchState.rootLines[i], list[i]);

  // The iterations.
  int16_t best = 0;
  searchLines = searchState.limits.multiPv < 1 ? 1 : searchState.limits.multiPv < n ? searchState.limits.multiPv : n;
  stopAfterIteration = false;
  int16_t lineScores[MaxMoves] = {};
  double elapsed = 0;
  int d;
  for (d = 1; d <= maxIteration; d++) {
    searchState.nodeCount++;
    searchState.interiorNodes++;
    searchState.currentDepth = d;
    // The first iteration always runs, so that a legal move is never played unsearched.
    if (d > 1 && !IterationMayStart()) {
      searchState.stopSearch = true;
      break;
    }
    result.depth = d;
    // Line k is the best of the moves the better lines left; its own last score centres its window.
    for (int k = 0; k < searchLines; k++) {
      int16_t& lineBest = k == 0 ? best : lineScores[k];
      SearchRootMoves(list, k, n, d, lineBest);
      if (searchState.stopSearch) break;
      if (searchLines > 1) ShowFinishedLine(d, k, lineBest);
    }
    if (stopAfterIteration) searchState.stopSearch = true;
    elapsed = ElapsedSeconds();
    if (!(list[0].flags & MoveCapture) && d < 16)
      searchState.historyTable[position.sideToMove][list[0].from][list[0].to] = uint16_t(
          searchState.historyTable[position.sideToMove][list[0].from][list[0].to] + (1u << d));
    // An iteration ended by a found mate is shown too: its best move is proven.
    if (!searchState.searchInterrupted) ShowLine(IterationDone, d, best);
    if (!searchState.limits.analysis && best <= LosingScore) {
      Say("# --> Best value loses, stop searching\n");
      break;
    }
    if (searchState.stopSearch) break;
  }

  // End of the search. Cut short, it plays what it last showed.
  Move bestMove = list[0];
  if (searchState.searchInterrupted && shownLength > 0) {
    bestMove = shownLine[0];
    best = shownScore;
  }
  ReleaseMoveList(list);
  for (int i = 0; i < n; i++) FreePath(searchState.rootLines[i]);
  memset(searchState.rootLines, 0, sizeof(searchState.rootLines));
  const uint64_t allNodes = searchState.nodeCount;
  searchState.nodeCount -= searchState.creditedNodes;
  if (settings.showHashStats) PrintNodeStatistics(elapsed);
  if (tableOptions.transpo) {
    // An interrupted iteration leaves nothing trustworthy to store.
    if (!searchState.searchInterrupted) StoreTransTable(d - 1 > 31 ? 31 : d - 1, BoundExact, bestMove, best, allNodes);
    if (settings.showHashStats) PrintTableStatistics();
    if (searchState.illegalTtMoves) Say("# Error (illegal moves): %d\n", int(searchState.illegalTtMoves));
  }
  if (settings.showHashStats) PrintGeneratorStatistics();
  result.move = bestMove;
  result.score = best;
  result.nodes = searchState.nodeCount;
  result.aborted = searchState.searchAborted;
  result.lineLength = shownLength;
  for (int i = 0; i < shownLength; i++) result.line[i] = shownLine[i];
  return result;
}
