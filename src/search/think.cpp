// search/think.cpp — iterative deepening at the root, root ordering and the end-of-search reports.
#include <cstdio>
#include <cstring>
#include "config/config.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "shell/shell.h"

bool stopSearch;
uint16_t startPly;
bool shortestMateFound;
uint32_t nodeCount, interiorNodes, leafNodes, quiesceNodes, creditedNodes, illegalTtMoves;
PathMove* rootLines[MaxMoves];
bool searchAborted;
bool searchInterrupted;
int currentDepth, currentRootIndex, rootMoveCount;
Move currentRootMove;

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

// Moves root move i and its line to the front, the ones before it shifting back in order.
void MoveToFront(Move* list, int i) {
  const Move m = list[i];
  PathMove* line = rootLines[i];
  for (int j = i; j > 0; j--) {
    list[j] = list[j - 1];
    rootLines[j] = rootLines[j - 1];
  }
  list[0] = m;
  rootLines[0] = line;
}

void AnnounceNoLegalMove(Move& bestMove) {
  const bool mated = IsAttacked(kingSquare[sideToMove], 1 - sideToMove);
  if (mated) {
    printf("[Mirvane] Mate\n");
    // The result, not an old-style claim: the side to move is the one mated.
    if (!analyzeMode) printf(sideToMove == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
  } else {
    printf("[Mirvane] Stalemate\n");
    if (!analyzeMode) printf("game is a draw\n");
  }
  if (!analyzeMode) {
    engineSide = Black;
    moveNowPending = 1;
    forceMode = 1;
  }
  bestMove.from = 0;
}

void QuiescenceOnly(Move& bestMove) {
  BuildEvalTables();
  startPly = uint16_t(ply > MaxStartPly ? MaxStartPly : ply);
  PathMove* line = nullptr;
  Quiesce(int16_t(-ScoreInfinity), ScoreInfinity, &line, NotProbed, 0, 0, 0);
  FreePath(line);
  bestMove.from = 0;
}

// Aspiration window around the last score; a result outside it is searched again at once.
void SearchFirstRootMove(int d, int16_t& best) {
  int16_t alpha = int16_t(-ScoreInfinity), beta = ScoreInfinity;
  if (d > 1) {
    const int16_t pawn = pieceValue[White | Pawn];
    alpha = int16_t(best - pawn);
    beta = int16_t(best + pawn);
  }
  PathMove** slot = &rootLines[0]->next;
  int16_t v = int16_t(-AlphaBeta(d - 1, int16_t(-beta), int16_t(-alpha), slot));
  if (stopSearch) {
    if (d == 1) best = 0;
    PrintThinkingLine(d, best);
  } else if (alpha < v && v < beta) {
    best = v;
    PrintThinkingLine(d, best);
  } else if (v <= alpha) {
    PrintThinkingLine(d, v);
    int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-v), ScoreInfinity, slot));
    best = stopSearch ? v : research;
  } else {
    PrintThinkingLine(d, v);
    int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-ScoreInfinity), int16_t(-v), slot));
    best = stopSearch ? v : research;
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

void Think(int depthLimit, Move& bestMove, int16_t& score) {
  SearchMovesScope searchMovesOnly;
  // 1.-5. a fresh search
  StartClock();
  movesGenerated = generatorCalls = 0;
  shortestMateFound = false;
  searchAborted = searchInterrupted = false;
  stopSearch = moveNowPending != 0;
  moveNowPending = 0;
  engineSide = sideToMove;
  memset(rootLines, 0, sizeof(rootLines));
  nodeCount = interiorNodes = leafNodes = quiesceNodes = creditedNodes = illegalTtMoves = 0;
  ttReads = ttHits = ttWrites = ttCollisions = 0;
  currentDepth = 0;
  currentRootIndex = 0;
  rootMoveCount = 0;
  pollCountdown = 1;
  ResetSearchWatch();

  // 6.-8.
  if (depthLimit == 0) {
    QuiescenceOnly(bestMove);
    return;
  }
  const int maxIteration = depthLimit < MaxSearchDepth ? depthLimit : MaxSearchDepth;
  startPly = ply;
  if (ply > MaxStartPly) {
    printf("Warning: startPly too big!\n");
    startPly = MaxStartPly;
  }
  // 9.-11.
  if (transpo) {
    if (!timeStamp) AgeTransTable();
    if (showHashStats) PrintTableRemaining();
  }
  ClearHistoryTable();
  BuildEvalTables();

  // 12.-14. the root moves, ordered once
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(list, n);
  if (n == 0) {
    AnnounceNoLegalMove(bestMove);
    return;
  }
  rootMoveCount = n;
  SortRootMoves(list, n);
  if (transpo) {
    TtProbe probe;
    if (ProbeTransTable(probe)) {
      if (!TtMovePlausible(probe.move)) {
        char text[8];
        MoveToText(probe.move, text);
        printf("# Illegal move: %s\n", text);
        illegalTtMoves = 1;
      } else if (ttMove) {
        PromoteMove(list, n, probe.move);
      }
    }
  }
  // 15. one line per root move
  for (int i = 0; i < n; i++) NewPathElement(&rootLines[i], list[i]);

  // The iterations.
  int16_t best = score;
  double elapsed = 0;
  int d;
  for (d = 1; d <= maxIteration; d++) {
    nodeCount++;
    interiorNodes++;
    currentDepth = d;
    // The first iteration always runs, so that a legal move is never played unsearched.
    if (d > 1 && TimeIsUp()) {
      stopSearch = true;
      break;
    }
    for (int i = 0; i < n; i++) {
      currentRootIndex = i;
      currentRootMove = list[i];
      MakeMove(list[i]);
      if (i == 0) {
        SearchFirstRootMove(d, best);
      } else {
        PathMove** slot = &rootLines[i]->next;
        int16_t v = int16_t(-AlphaBeta(d - 1, int16_t(-best - 1), int16_t(-best), slot));
        if (v > best && !stopSearch) {
          int16_t research = int16_t(-AlphaBeta(d - 1, int16_t(-ScoreInfinity), int16_t(-v), slot));
          // A re-search cut short still proved the move better than the old best.
          best = stopSearch ? v : research;
          MoveToFront(list, i);
        }
      }
      UnmakeMove();
      if (stopSearch) break;
      if (best == MateScore - d) {
        if (analyzeMode) {
          shortestMateFound = true;
        } else {
          printf("--> Shortest mate found, stop searching\n");
          stopSearch = true;
          break;
        }
      }
    }
    elapsed = ElapsedSeconds();
    if (!(list[0].flags & MoveCapture) && d < 16)
      historyTable[sideToMove][list[0].from][list[0].to] =
          uint16_t(historyTable[sideToMove][list[0].from][list[0].to] + (1u << d));
    if (!analyzeMode && best <= LosingScore) {
      printf("--> Best value loses, stop searching\n");
      break;
    }
    if (stopSearch) break;
  }

  // End of the search.
  bestMove = list[0];
  ReleaseMoveList(list);
  for (int i = 0; i < n; i++) FreePath(rootLines[i]);
  memset(rootLines, 0, sizeof(rootLines));
  const uint32_t allNodes = nodeCount;
  nodeCount -= creditedNodes;
  if (showHashStats) PrintNodeStatistics(elapsed);
  if (transpo) {
    // An interrupted iteration leaves nothing trustworthy to store.
    if (!searchInterrupted) StoreTransTable(d - 1 > 31 ? 31 : d - 1, 1, bestMove, best, allNodes);
    if (showHashStats) PrintTableStatistics();
    if (illegalTtMoves) printf("# Error (illegal moves): %d\n", int(illegalTtMoves));
  }
  if (showHashStats) PrintGeneratorStatistics();
  score = best;
}
