// search/think.cpp — iterative deepening at the root, root ordering and the end-of-search reports.
#include <cstdio>
#include <cstring>
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

SearchShared searchShared;
Worker gameWorker;

namespace {
void SiftDownWorst(const Worker& w, Move* list, int k, int last) {
  const Move held = list[k];
  for (;;) {
    int c = 2 * k + 1;
    if (c > last) break;
    if (c < last && CompareMoves(w, list[c + 1], list[c]) == 1) c++;
    if (CompareMoves(w, list[c], held) != 1) break;
    list[k] = list[c];
    k = c;
  }
  list[k] = held;
}

// Moves root move i and its line to place `first`, the ones between shifting back in order.
void MoveToFront(Worker& w, Move* list, int first, int i) {
  const Move m = list[i];
  PathLine* line = w.rootLines[i];
  for (int j = i; j > first; j--) {
    list[j] = list[j - 1];
    w.rootLines[j] = w.rootLines[j - 1];
  }
  list[first] = m;
  w.rootLines[first] = line;
}

void AnnounceNoLegalMove(BoardContext& ctx) {
  const bool mated = IsAttacked(ctx, ctx.position.kingSquare[ctx.position.sideToMove], 1 - ctx.position.sideToMove);
  if (searchShared.reporter) searchShared.reporter->noLegalMove(mated);
}

// Root moves outside the ones the front end asked for are left out.
void KeepOnlyRequestedMoves(Move* list, int& n) {
  if (searchShared.limits.onlyMoveCount == 0) return;
  int kept = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < searchShared.limits.onlyMoveCount; j++)
      if (SameMove(list[i], searchShared.limits.onlyMoves[j])) {
        list[kept++] = list[i];
        break;
      }
  n = kept;
}

void QuiescenceOnly(Worker& w) {
  BuildEvalTables(w);
  w.startPly = w.position.ply;
  SetTableRoot(w.position.ply);
  w.lineOfPly[w.position.ply].length = 0;
  Quiesce(w, int16_t(-ScoreInfinity), ScoreInfinity, NotProbed, 0, 0, 0);
}

void KeepShownLine(Worker& w, int16_t score) {
  w.shownLength = 0;
  const PathLine& line = *w.rootLines[0];
  while (w.shownLength < line.length) {
    w.shownLine[w.shownLength] = line.moves[w.shownLength].move;
    w.shownLength++;
  }
  w.shownScore = score;
}

enum LineEvent { FirstRootMove, NewBestMove, IterationDone };

LineReport ReportOf(const Worker& w, int d, int16_t score, int index) {
  return {d, score, index, w.rootLines[index], SearchNodes(w), w.startPly, searchShared.shortestMateFound};
}

void ShowLine(Worker& w, LineEvent event, int d, int16_t score) {
  if (w.helper || !searchShared.reporter || w.searchLines > 1) return;
  bool (*report)(const LineReport&) = event == FirstRootMove ? searchShared.reporter->firstRootMove
                                      : event == NewBestMove ? searchShared.reporter->newBestMove
                                                             : searchShared.reporter->iterationDone;
  if (report(ReportOf(w, d, score, 0))) KeepShownLine(w, score);
}

// A mate in at most the requested number of moves ends the search.
bool RequestedMateFound(int16_t best) {
  return searchShared.limits.mateMoves > 0 && best >= MateScore - (2 * int64_t(searchShared.limits.mateMoves) - 1);
}

// Line `index` of several is done for this iteration; the first of them is the one a cut-short search plays.
void ShowFinishedLine(Worker& w, int d, int index, int16_t score) {
  if (w.helper || !searchShared.reporter || !searchShared.reporter->lineDone) return;
  if (searchShared.reporter->lineDone(ReportOf(w, d, score, index)) && index == 0) KeepShownLine(w, score);
}

// A stop rule: at once with one line, after the iteration's last line with several.
void StopSearching(Worker& w) {
  if (w.helper) return;
  if (w.searchLines > 1)
    w.stopAfterIteration = true;
  else
    searchShared.stopSearch = true;
}

// The search below a root move, made on the board, from the move's line; the line takes back what
// the search found.
int16_t SearchBelowRoot(Worker& w, PathLine& line, int depth, int16_t alpha, int16_t beta) {
  PathLine& below = w.lineOfPly[w.position.ply];
  HandDown(line, below);
  const int16_t v = AlphaBeta(w, depth, alpha, beta);
  TakeBack(line, below);
  return v;
}

// Aspiration window around the last score; a result outside it is searched again at once.
void SearchFirstRootMove(Worker& w, int d, int first, int16_t& best) {
  int16_t alpha = int16_t(-ScoreInfinity), beta = ScoreInfinity;
  if (d > 1) {
    const int16_t pawn = w.terms.pieceValue[White | Pawn];
    alpha = int16_t(best - pawn);
    beta = int16_t(best + pawn);
  }
  PathLine& line = *w.rootLines[first];
  int16_t v = int16_t(-SearchBelowRoot(w, line, d - 1, int16_t(-beta), int16_t(-alpha)));
  if (searchShared.stopSearch) {
    if (d == 1) best = 0;
    ShowLine(w, FirstRootMove, d, best);
  } else if (alpha < v && v < beta) {
    best = v;
    ShowLine(w, FirstRootMove, d, best);
  } else if (v <= alpha) {
    ShowLine(w, FirstRootMove, d, v);
    int16_t research = int16_t(-SearchBelowRoot(w, line, d - 1, int16_t(-v), ScoreInfinity));
    best = searchShared.stopSearch ? v : research;
  } else {
    ShowLine(w, FirstRootMove, d, v);
    int16_t research = int16_t(-SearchBelowRoot(w, line, d - 1, int16_t(-ScoreInfinity), int16_t(-v)));
    best = searchShared.stopSearch ? v : research;
  }
}

// One iteration over the root moves from `first` on: the best of them ends at `first`, with its score in
// `best`. The moves before `first` are the better lines of this iteration, already searched.
void SearchRootMoves(Worker& w, Move* list, int first, int n, int d, int16_t& best) {
  for (int i = first; i < n; i++) {
    w.currentRootIndex = i;
    w.currentRootMove = list[i];
    MakeMove(w, list[i]);
    if (i == first) {
      SearchFirstRootMove(w, d, first, best);
    } else {
      PathLine& line = *w.rootLines[i];
      int16_t v = int16_t(-SearchBelowRoot(w, line, d - 1, int16_t(-best - 1), int16_t(-best)));
      if (v > best && !searchShared.stopSearch) {
        int16_t research = int16_t(-SearchBelowRoot(w, line, d - 1, int16_t(-ScoreInfinity), int16_t(-v)));
        // A re-search cut short still proved the move better than the old best.
        best = searchShared.stopSearch ? v : research;
        MoveToFront(w, list, first, i);
        if (!searchShared.stopSearch) ShowLine(w, NewBestMove, d, best);
      }
    }
    UnmakeMove(w);
    // The stop rules are the main search's: a helper searches on until it is stopped.
    // A move asked for before the first root move was searched is played now.
    if (!w.helper && searchShared.moveNowRequested) searchShared.stopSearch = searchShared.searchInterrupted = true;
    if (searchShared.stopSearch) break;
    if (w.helper) continue;
    // With several lines the shortest mate ends nothing: the other lines still deepen.
    if (best == MateScore - d) {
      if (searchShared.limits.analysis) {
        searchShared.shortestMateFound = true;
      } else if (w.searchLines == 1) {
        Say("# --> Shortest mate found, stop searching\n");
        searchShared.stopSearch = true;
        break;
      }
    }
    if (RequestedMateFound(best)) {
      StopSearching(w);
      break;
    }
  }
}
}  // namespace

void SortRootMoves(const Worker& w, Move* list, int n) {
  for (int k = n / 2 - 1; k >= 1; k--) SiftDownWorst(w, list, k, n - 1);
  for (int i = n - 1; i >= 1; i--) {
    SiftDownWorst(w, list, 0, i);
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

namespace {
// A fresh search's counters and progress figures, on any worker.
void ResetWorker(Worker& w) {
  w.moveCounters.movesGenerated = w.moveCounters.generatorCalls = 0;
  w.shownLength = 0;
  memset(w.rootLines, 0, sizeof(w.rootLines));
  w.nodeCount = w.interiorNodes = w.leafNodes = w.quiesceNodes = w.creditedNodes = w.illegalTtMoves = 0;
  w.currentDepth = 0;
  w.currentRootIndex = 0;
  w.rootMoveCount = 0;
  w.pollCountdown = 1;
  w.startPly = w.position.ply;
  w.tableStats = {};
  w.publishedNodes.store(0, std::memory_order_relaxed);
}

// The depth limit is the main search's: the helpers deepen until it stops them, so that none of
// them sits idle while the main search finishes its last iteration.
int DeepestIteration(const Worker& w) {
  return searchShared.limits.depth < MaxSearchDepth && !w.helper ? searchShared.limits.depth : MaxSearchDepth;
}

// The root moves, ordered once, the table move first, each with its line; their count (0: none).
int PrepareRoot(Worker& w, Move*& list) {
  // A copy of the root's frame: a reporter that writes the line in SAN walks back to the root and
  // generates there while the list is still in use.
  int n = 0;
  GenerateMoves(w, list, n);
  if (n > 0) {
    list = static_cast<Move*>(memcpy(w.rootMoves, list, sizeof(Move) * size_t(n)));
    KeepOnlyRequestedMoves(list, n);
  }
  if (n == 0) return 0;
  w.rootMoveCount = n;
  SortRootMoves(w, list, n);
  if (tableOptions.transpo) {
    TtProbe probe;
    if (ProbeTransTable(w, probe)) {
      if (!MoveIsLegal(w, probe.move)) {
        char text[8];
        MoveToText(w, probe.move, text);
        if (!w.helper) Say("# Illegal move: %s\n", text);
        w.illegalTtMoves = 1;
      } else if (tableOptions.move) {
        PromoteMove(list, n, probe.move);
      }
    }
  }
  for (int i = 0; i < n; i++) {
    w.rootLines[i] = &w.rootLineStore[i];
    SetLineMove(w, *w.rootLines[i], list[i]);
  }
  return n;
}

// The iterations over the root moves, until the deepest or a stop: the iteration the loop ended at is
// returned (one past the deepest when all ran), the last one started left in `started`. `best` is the
// best line's score, `lineScores` the other lines'.
int Iterate(Worker& w, Move* list, int n, int16_t& best, int16_t* lineScores, int& started) {
  const int maxIteration = DeepestIteration(w);
  w.searchLines = searchShared.limits.multiPv < 1   ? 1
                  : searchShared.limits.multiPv < n ? searchShared.limits.multiPv
                                                    : n;
  w.stopAfterIteration = false;
  int d;
  for (d = 1; d <= maxIteration; d++) {
    w.nodeCount++;
    w.interiorNodes++;
    w.currentDepth = d;
    // The first iteration always runs, so that a legal move is never played unsearched.
    if (!w.helper && d > 1 && !IterationMayStart()) {
      searchShared.stopSearch = true;
      break;
    }
    started = d;
    const int depth = d + w.depthOffset < maxIteration ? d + w.depthOffset : maxIteration;
    // Line k is the best of the moves the better lines left; its own last score centres its window.
    for (int k = 0; k < w.searchLines; k++) {
      int16_t& lineBest = k == 0 ? best : lineScores[k];
      SearchRootMoves(w, list, k, n, depth, lineBest);
      if (searchShared.stopSearch) break;
      if (w.searchLines > 1) ShowFinishedLine(w, d, k, lineBest);
    }
    if (w.stopAfterIteration) searchShared.stopSearch = true;
    if (!(list[0].flags & MoveCapture) && d < 16)
      w.historyTable[w.position.sideToMove][list[0].from][list[0].to] = uint16_t(
          w.historyTable[w.position.sideToMove][list[0].from][list[0].to] + (1u << d));
    if (w.helper) {
      if (searchShared.stopSearch) break;
      continue;
    }
    // An iteration ended by a found mate is shown too: its best move is proven.
    if (!searchShared.searchInterrupted) ShowLine(w, IterationDone, d, best);
    if (!searchShared.limits.analysis && best <= LosingScore) {
      Say("# --> Best value loses, stop searching\n");
      break;
    }
    if (searchShared.stopSearch) break;
  }
  return d;
}
}  // namespace

void HelperSearch(Worker& w) {
  SearchMakesMovesScope searchMovesOnly(w);
  w.keyPrefetch = TableLocation();
  ResetWorker(w);
  ClearHistoryTable(w);
  Move* list = nullptr;
  const int n = PrepareRoot(w, list);
  if (n > 0) {
    int16_t best = 0;
    int16_t lineScores[MaxMoves] = {};
    int started = 0;
    Iterate(w, list, n, best, lineScores, started);
  }
  memset(w.rootLines, 0, sizeof(w.rootLines));
  w.publishedNodes.store(w.nodeCount - w.creditedNodes, std::memory_order_relaxed);
}

SearchResult Think(Worker& w, const SearchLimits& limits, const SearchReporter* reporter) {
  SearchMakesMovesScope searchMovesOnly(w);
  w.keyPrefetch = TableLocation();
  // A fresh search: clock, counters, flags and empty root lines
  searchShared.limits = limits;
  searchShared.reporter = reporter;
  searchShared.mainWorker = &w;
  StartClock();
  searchShared.shortestMateFound = false;
  searchShared.searchAborted = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
  searchShared.hardLimitReached = false;
  searchShared.stopSearch = false;
  ResetWorker(w);
  searchShared.searchNumber++;

  // Depth 0 searches the captures only; deeper ones are capped at the deepest iteration.
  SearchResult result;
  if (limits.depth == 0) {
    QuiescenceOnly(w);
    return result;
  }
  // Mate distances count from the root, however long the game is.
  SetTableRoot(w.position.ply);
  // Without time stamps the table ages by one search; the history starts empty, the evaluation tables anew.
  if (tableOptions.transpo) {
    if (!tableOptions.timeStamp) AgeTransTable();
    if (settings.showHashStats) PrintTableRemaining();
  }
  ClearHistoryTable(w);
  BuildEvalTables(w);

  Move* list = nullptr;
  const int n = PrepareRoot(w, list);
  if (n == 0) {
    AnnounceNoLegalMove(w);
    return result;
  }

  // The iterations, the helpers beside them on the same root.
  w.sharesTree = StartHelpers(w) > 0;
  int16_t best = 0;
  int16_t lineScores[MaxMoves] = {};
  const int d = Iterate(w, list, n, best, lineScores, result.depth);
  StopHelpers();
  const double elapsed = ElapsedSeconds();
  // End of the search. Cut short by a command, it plays what it last showed; cut short by the clock,
  // the best root move it has: the last finished iteration's, or one the unfinished iteration proved
  // better. Either way `best` is that move's score.
  Move bestMove = list[0];
  if (searchShared.searchInterrupted && w.shownLength > 0) {
    if (!searchShared.hardLimitReached) {
      bestMove = w.shownLine[0];
      best = w.shownScore;
    } else if (!SameMove(w.shownLine[0], bestMove)) {
      // The line shown is another move's: of the new best move only the move itself is sure.
      w.shownLine[0] = bestMove;
      w.shownLength = 1;
    }
  }
  memset(w.rootLines, 0, sizeof(w.rootLines));
  const uint64_t allNodes = w.nodeCount;
  w.nodeCount -= w.creditedNodes;
  if (settings.showHashStats) PrintNodeStatistics(w, elapsed);
  if (tableOptions.transpo) {
    // An interrupted iteration leaves nothing trustworthy to store.
    if (!searchShared.searchInterrupted)
      StoreTransTable(w, d - 1 > 31 ? 31 : d - 1, BoundExact, bestMove, best, allNodes);
    if (settings.showHashStats) PrintTableStatistics(w);
    if (w.illegalTtMoves) Say("# Error (illegal moves): %d\n", int(w.illegalTtMoves));
  }
  if (settings.showHashStats) PrintGeneratorStatistics();
  result.move = bestMove;
  result.score = best;
  result.nodes = SearchNodes(w);
  result.aborted = searchShared.searchAborted;
  result.lineLength = w.shownLength;
  for (int i = 0; i < w.shownLength; i++) result.line[i] = w.shownLine[i];
  return result;
}
