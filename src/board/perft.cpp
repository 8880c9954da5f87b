// board/perft.cpp — leaf counts of the legal move tree, for the perft tool and the protocols' perft commands.
#include "board/board.h"

uint64_t CountLeaves(BoardContext& ctx, int depth) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(ctx, list, n);
  if (depth <= 1) return uint64_t(n);
  uint64_t nodes = 0;
  for (int i = 0; i < n; i++) {
    MakeMove(ctx, list[i]);
    nodes += CountLeaves(ctx, depth - 1);
    UnmakeMove(ctx);
  }
  return nodes;
}

int CountLeavesByMove(BoardContext& ctx, int depth, Move* moves, uint64_t* counts) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(ctx, list, n);
  // The frame of this ply is reused below: the root moves are copied out first.
  for (int i = 0; i < n; i++) moves[i] = list[i];
  for (int i = 0; i < n; i++) {
    MakeMove(ctx, moves[i]);
    counts[i] = depth <= 1 ? 1 : CountLeaves(ctx, depth - 1);
    UnmakeMove(ctx);
  }
  return n;
}
