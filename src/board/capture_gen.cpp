// board/capture_gen.cpp — the quiescence moves: captures and promotions, or every evasion in check.
#include <cstdio>
#include "board/generator.h"

using namespace gen;

namespace {
// Promotion pushes and captures of one pawn; no other pushes.
Move* GeneratePawnCaptures(BoardContext& ctx, Move* p, int q, uint64_t targets) {
  const int s = ctx.position.sideToMove, pin = ctx.checksAndPins.pinDirection[q];
  if ((pin == 0 || pin == 16 || pin == -16) && RankOf(q) == PromotionRank(s)) {
    int f = pawnPushes[s][q].single;
    if (ctx.position.board[f] == Empty) p = AddPromotions(p, s, q, f, 0);
  }
  p = PawnCaptureMoves(ctx, p, q, s, targets);
  return p;
}

Move* SliderCaptures(BoardContext& ctx, Move* p, int q, int s, int pin, bool diagonal) {
  // No enemy piece on any of the slider's lines: nothing to walk.
  if (!((diagonal ? diagonalLineBits : straightLineBits)[q] & ctx.position.colourBits[1 - s])) return p;
  for (int k = 0; k < 4; k++) {
    int step = diagonal ? bishopDirections[k] : rookDirections[k];
    if (!MayMoveAlong(pin, step)) continue;
    const int t = FirstOccupiedOnRay(ctx, q, diagonal ? 4 + k : k, step);
    if (t && (ctx.position.board[t] & 1) != s) p = Add(p, q, t, ctx.position.board[t], 0, MoveCapture);
  }
  return p;
}

Move* KingCaptures(BoardContext& ctx, Move* p, int q, int s) {
  const int o = 1 - s;
  if (!(kingBits[q] & ctx.position.colourBits[o])) return p;  // no enemy piece next to the king
  // Without the king, so that squares behind it on a checking line count as attacked.
  const uint64_t occupied = Occupied(ctx) & ~SquareBit(q);
  // rookDirections, then bishopDirections, as constants in an unrolled loop; a step off the board
  // meets the border, which is no enemy.
  constexpr int16_t steps[8] = {16, -16, 1, -1, 17, 15, -15, -17};
#pragma GCC unroll 8
  for (int k = 0; k < 8; k++) {
    const int t = q + steps[k];
    if (IsEnemy(ctx.position.board[t], s) && !AttackedThrough(ctx, t, o, occupied))
      p = Add(p, q, t, ctx.position.board[t], 0, MoveCapture);
  }
  return p;
}
}  // namespace

// Reads the check and pin analysis as the evaluation of this node left it.
void GenerateCaptures(BoardContext& ctx, Move*& list, int& count) {
  if (ctx.checksAndPins.checkCount > 2) {
    Say("Error (times in check): %d\n", ctx.checksAndPins.checkCount);
    count = 0;
    return;
  }
  const int s = ctx.position.sideToMove;
  Move* const buf = ctx.moveFrames[ctx.position.ply];
  Move* p = buf;
  if (ctx.checksAndPins.checkCount == 0) {
    const uint64_t pawnTargets = PawnTargets(ctx);
    for (int i = 0; i < ctx.position.pieceCount[s]; i++) {
      const int q = ctx.position.pieceList[s][i].square;
      const uint8_t code = ctx.position.pieceList[s][i].piece;
      if (code & Pawn) {
        p = GeneratePawnCaptures(ctx, p, q, pawnTargets);
      } else if (code & Knight) {
        // Pinned, or no enemy piece a jump away.
        if (ctx.checksAndPins.pinDirection[q] || !(knightBits[q] & ctx.position.colourBits[1 - s])) continue;
        for (int j = 0; j < 8 && knightTargets[q][j]; j++) {
          int t = knightTargets[q][j];
          if (IsEnemy(ctx.position.board[t], s)) p = Add(p, q, t, ctx.position.board[t], 0, MoveCapture);
        }
      } else if (code & King) {
        p = KingCaptures(ctx, p, q, s);
      } else {
        if (code & (Bishop | Queen)) p = SliderCaptures(ctx, p, q, s, ctx.checksAndPins.pinDirection[q], true);
        if (code & (Rook | Queen)) p = SliderCaptures(ctx, p, q, s, ctx.checksAndPins.pinDirection[q], false);
      }
    }
  } else {
    p = GenerateEvasions(ctx, p);
  }
  FinishList(buf, int(p - buf), list, count);
}
