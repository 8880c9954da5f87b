// board/move_gen.cpp — legal move generation with check and pin analysis, and the attack test.
#include <cstdio>
#include "board/generator.h"

using namespace gen;

namespace {
inline void RecordChecker(BoardContext& ctx, int square, int direction) {
  if (ctx.checksAndPins.checkCount < 2)
    ctx.checksAndPins.checkers[ctx.checksAndPins.checkCount] = {uint16_t(square), int16_t(direction)};
  ctx.checksAndPins.checkCount++;
}

// The rays of the geometry tables, walked by stepping on the board itself: the off-board border
// stops every ray, so each square costs one load instead of two.
template <bool Diagonal>
Move* SliderMoves(BoardContext& ctx, Move* p, int q, int s, int pin, uint64_t notOwn) {
  // The directions of bishopDirections and rookDirections as constants, unrolled, so that every
  // step is an immediate offset.
  constexpr int16_t steps[4] = {Diagonal ? 17 : 16, Diagonal ? 15 : -16, Diagonal ? -15 : 1, Diagonal ? -17 : -1};
  // Walled in by its own pieces: one test instead of a look each way.
  if (!(sliderStepBits[Diagonal ? Bishop >> 3 : Rook >> 3][q] & notOwn)) return p;
#pragma GCC unroll 4
  for (int k = 0; k < 4; k++) {
    const int step = steps[k];
    if (!MayMoveAlong(pin, step)) continue;
    int t = q + step;
    uint8_t code;
    for (; (code = ctx.position.board[t]) == Empty; t += step) p = Add(p, q, t, 0, 0, 0);
    if (IsEnemyPiece(code, s)) p = Add(p, q, t, code, 0, MoveCapture);
  }
  return p;
}

Move* GeneratePawnMoves(BoardContext& ctx, Move* p, int q, uint64_t targets) {
  const int s = ctx.position.sideToMove, pin = ctx.checksAndPins.pinDirection[q];
  if (pin == 0 || pin == 16 || pin == -16) {
    int f = pawnPushes[s][q].single;
    if (ctx.position.board[f] == Empty) {
      if (RankOf(q) == PromotionRank(s))
        p = AddPromotions(p, s, q, f, 0);
      else
        p = Add(p, q, f, 0, 0, 0);
      int d = pawnPushes[s][q].dbl;  // 0 off the start rank, and board[0] is off the board
      if (ctx.position.board[d] == Empty) p = Add(p, q, d, 0, 0, MoveDoublePush);
    }
  }
  p = PawnCaptureMoves(ctx, p, q, s, targets);
  return p;
}
}  // namespace

// Unit step from one square to another on the same rank, file or diagonal, else 0; indexed by the
// difference of the squares plus 119.
namespace {
struct LineSteps {
  int8_t step[239];
};

constexpr LineSteps BuildLineSteps() {
  LineSteps steps{};
  for (int df = -7; df <= 7; df++)
    for (int dr = -7; dr <= 7; dr++) {
      if (df == 0 && dr == 0) continue;
      if (df != 0 && dr != 0 && df != dr && df != -dr) continue;
      const int sf = df > 0 ? 1 : df < 0 ? -1 : 0, sr = dr > 0 ? 1 : dr < 0 ? -1 : 0;
      steps.step[16 * dr + df + 119] = int8_t(16 * sr + sf);
    }
  return steps;
}
constexpr LineSteps lineSteps = BuildLineSteps();
}  // namespace

// Looks only along the lines from the king on which an enemy slider of the right kind stands; the
// checks and pins found are those of a scan of all eight rays.
void FindChecksAndPins(BoardContext& ctx) {
  const int s = ctx.position.sideToMove, o = 1 - s, k0 = ctx.position.kingSquare[s];
  ctx.checksAndPins.checkCount = 0;
  ctx.checksAndPins.checkers[0].direction = ctx.checksAndPins.checkers[1].direction = 0;
  // Only the pins of the last run can be non-zero: clearing them clears every own square.
  for (int i = 0; i < ctx.checksAndPins.pinnedCount; i++)
    ctx.checksAndPins.pinDirection[ctx.checksAndPins.pinnedSquares[i]] = 0;
  ctx.checksAndPins.pinnedCount = 0;
  if (k0 == 0) return;
  const uint64_t occupied = Occupied(ctx), queens = ctx.position.pieceBits[o | Queen];
  // Only the enemy sliders on one of the king's lines, each tested against the squares between.
  uint64_t sliders = (diagonalLineBits[k0] & (ctx.position.pieceBits[o | Bishop] | queens)) |
                     (straightLineBits[k0] & (ctx.position.pieceBits[o | Rook] | queens));
  const uint64_t* between = betweenBits[BitOf(k0)];
  for (; sliders; sliders &= sliders - 1) {
    const int bit = __builtin_ctzll(sliders), sq = SquareOfBit(bit);
    const uint64_t inside = between[bit] & occupied;
    if (!inside) {
      RecordChecker(ctx, sq, lineSteps.step[sq - k0 + 119]);
    } else if (!(inside & (inside - 1)) && (inside & ctx.position.colourBits[s])) {
      const int t = SquareOfBit(__builtin_ctzll(inside));
      ctx.checksAndPins.pinDirection[t] = int16_t(lineSteps.step[sq - k0 + 119]);
      ctx.checksAndPins.pinnedSquares[ctx.checksAndPins.pinnedCount++] = uint8_t(t);
    }
  }
  // Two sliders giving check are listed in piece-list order, as a walk of the list finds them.
  if (ctx.checksAndPins.checkCount == 2 && ctx.position.pieceIndex[ctx.checksAndPins.checkers[0].square] >
                                               ctx.position.pieceIndex[ctx.checksAndPins.checkers[1].square]) {
    const CheckInfo first = ctx.checksAndPins.checkers[0];
    ctx.checksAndPins.checkers[0] = ctx.checksAndPins.checkers[1];
    ctx.checksAndPins.checkers[1] = first;
  }
  // Knight and pawn checks are rare: one test each finds there are none.
  const uint8_t enemyKnight = uint8_t(o | Knight), enemyPawn = uint8_t(o | Pawn);
  if (knightBits[k0] & ctx.position.pieceBits[enemyKnight])
    for (int i = 0; i < 8 && knightTargets[k0][i]; i++)
      if (ctx.position.board[knightTargets[k0][i]] == enemyKnight) RecordChecker(ctx, knightTargets[k0][i], 0);
  if (pawnAttackerBits[o][k0] & ctx.position.pieceBits[enemyPawn])
    for (int i = 0; i < 2; i++) {
      int t = pawnCaptures[s][k0][i];
      if (t && ctx.position.board[t] == enemyPawn) RecordChecker(ctx, t, 0);
    }
}

// Captures of one pawn: both diagonals the pin allows, en passant with the rank test.
Move* gen::PawnCapturesOnto(BoardContext& ctx, Move* p, int q) {
  const int s = ctx.position.sideToMove, o = 1 - s, pin = ctx.checksAndPins.pinDirection[q];
  for (int c = 0; c < 2; c++) {
    if (!MayMoveAlong(pin, pawnCaptureDirections[s][c])) continue;
    int t = pawnCaptures[s][q][c];
    if (!t) continue;
    if (t == ctx.position.enPassantSquare[ctx.position.ply]) {
      const int k0 = ctx.position.kingSquare[s];
      bool legal = true;
      if (RankOf(k0) == RankOf(q)) {
        // Both pawns leave the king's rank: a rook or queen behind them would give check.
        int victim = s == White ? t - 16 : t + 16;
        uint8_t own = ctx.position.board[q], other = ctx.position.board[victim];
        ctx.position.board[q] = Empty;
        ctx.position.board[victim] = Empty;
        for (int k = 2; k < 4 && legal; k++) {
          int square;
          uint8_t code;
          if (FirstPieceOnRay(ctx, straightRays[k0][k], 14, square, code) &&
              (code == (o | Rook) || code == (o | Queen)))
            legal = false;
        }
        ctx.position.board[q] = own;
        ctx.position.board[victim] = other;
      }
      if (legal) p = Add(p, q, t, uint8_t(o | Pawn), 0, MoveEnPassant | MoveCapture);
    } else if (IsEnemy(ctx.position.board[t], s)) {
      if (RankOf(q) == PromotionRank(s))
        p = AddPromotions(p, s, q, t, ctx.position.board[t]);
      else
        p = Add(p, q, t, ctx.position.board[t], 0, MoveCapture);
    }
  }
  return p;
}

Move* gen::GenerateKingMoves(BoardContext& ctx, Move* p, int q) {
  const int s = ctx.position.sideToMove, o = 1 - s;
  const int dir0 = ctx.checksAndPins.checkers[0].direction, dir1 = ctx.checksAndPins.checkers[1].direction;
  // Without the king, so that squares behind it on a checking line count as attacked.
  const uint64_t occupied = Occupied(ctx) & ~SquareBit(ctx.position.kingSquare[s]);
  // rookDirections, then bishopDirections, as constants in an unrolled loop; a step off the board
  // meets the border, which is neither empty nor an enemy.
  constexpr int16_t steps[8] = {16, -16, 1, -1, 17, 15, -15, -17};
  // A king walled in by its own pieces has no step to test.
  if (kingBits[q] & ~ctx.position.colourBits[s]) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; k++) {
      const int d = steps[k], t = q + d;
      const uint8_t code = ctx.position.board[t];
      if (code == Empty) {
        if (d != dir0 && d != dir1 && d != -dir0 && d != -dir1 && !AttackedThrough(ctx, t, o, occupied))
          p = Add(p, q, t, 0, 0, 0);
      } else if (IsEnemy(code, s)) {
        if (d != -dir0 && d != -dir1 && !AttackedThrough(ctx, t, o, occupied)) p = Add(p, q, t, code, 0, MoveCapture);
      }
    }
  }
  if (ctx.checksAndPins.checkCount == 0) {
    const uint8_t rights = ctx.position.castlingRights[ctx.position.ply];
    const int shortRight = CastlingRuleIndex(s, false), longRight = CastlingRuleIndex(s, true);
    if (rights & (1 << shortRight)) {
      const CastlingRule& rule = ctx.position.castlingRules[shortRight];
      if (CastleIsOpen(ctx, rule, o, occupied)) p = Add(p, rule.kingFrom, rule.kingTo, 0, 0, MoveCastleShort);
    }
    if (rights & (1 << longRight)) {
      const CastlingRule& rule = ctx.position.castlingRules[longRight];
      if (CastleIsOpen(ctx, rule, o, occupied)) p = Add(p, rule.kingFrom, rule.kingTo, 0, 0, MoveCastleLong);
    }
  }
  return p;
}

Move* gen::PawnCapturesChecker(BoardContext& ctx, Move* p, const CheckInfo& c) {
  const int s = ctx.position.sideToMove, o = 1 - s, e = c.square;
  const uint8_t ownPawn = uint8_t(s | Pawn), x = ctx.position.board[e];
  for (int i = 0; i < 2; i++) {
    int t = pawnCaptures[o][e][i], step = pawnCaptureDirections[o][i];
    if (t && ctx.position.board[t] == ownPawn && MayMoveAlong(ctx.checksAndPins.pinDirection[t], step)) {
      if (RankOf(t) == PromotionRank(s))
        p = AddPromotions(p, s, t, e, x);
      else
        p = Add(p, t, e, x, 0, MoveCapture);
    }
  }
  const int behind = e + (s == White ? 16 : -16);
  if (ctx.position.enPassantSquare[ctx.position.ply] == behind) {
    for (int side : {e + 1, e - 1})
      if (ctx.position.board[side] == ownPawn && MayMoveAlong(ctx.checksAndPins.pinDirection[side], behind - side))
        p = Add(p, side, behind, x, 0, MoveEnPassant | MoveCapture);
  }
  return p;
}

Move* gen::CaptureChecker(BoardContext& ctx, Move* p, const CheckInfo& c) {
  const int s = ctx.position.sideToMove, e = c.square;
  const uint8_t x = ctx.position.board[e];
  p = PawnCapturesChecker(ctx, p, c);
  const uint8_t ownKnight = uint8_t(s | Knight);
  for (int i = 0; i < 8 && knightTargets[e][i]; i++) {
    int t = knightTargets[e][i];
    if (ctx.position.board[t] == ownKnight && ctx.checksAndPins.pinDirection[t] == 0)
      p = Add(p, t, e, x, 0, MoveCapture);
  }
  for (int pass = 0; pass < 2; pass++) {
    const uint8_t slider = uint8_t(s | (pass == 0 ? Bishop : Rook)), queen = uint8_t(s | Queen);
    for (int k = 0; k < 4; k++) {
      int step = pass == 0 ? bishopDirections[k] : rookDirections[k];
      if (step == -c.direction) continue;
      int t = FirstOccupiedOnRay(ctx, e, pass == 0 ? 4 + k : k, step);
      if (t && (ctx.position.board[t] == slider || ctx.position.board[t] == queen) &&
          MayMoveAlong(ctx.checksAndPins.pinDirection[t], step))
        p = Add(p, t, e, x, 0, MoveCapture);
    }
  }
  return p;
}

Move* gen::BlockCheck(BoardContext& ctx, Move* p, const CheckInfo& c) {
  const int s = ctx.position.sideToMove, o = 1 - s, k0 = ctx.position.kingSquare[s], d = c.direction;
  const uint8_t ownPawn = uint8_t(s | Pawn), ownKnight = uint8_t(s | Knight), ownQueen = uint8_t(s | Queen);
  const int thirdRank = s == White ? 3 : 6;
  for (int b = k0 + d; b != c.square; b += d) {
    // A pawn push onto b, single or double.
    int r = pawnPushes[o][b].single, candidate = r;
    bool isDouble = false;
    if (ctx.position.board[r] == Empty && RankOf(r) == thirdRank) {
      candidate = pawnPushes[o][r].single;
      isDouble = true;
    }
    if (ctx.position.board[candidate] == ownPawn) {
      int pin = ctx.checksAndPins.pinDirection[candidate];
      if (pin == 0 || pin == 16 || pin == -16) {
        if (RankOf(candidate) == PromotionRank(s))
          p = AddPromotions(p, s, candidate, b, 0);
        else
          p = Add(p, candidate, b, 0, 0, isDouble ? MoveDoublePush : 0);
      }
    }
    // A knight jump onto b.
    for (int i = 0; i < 8 && knightTargets[b][i]; i++) {
      int t = knightTargets[b][i];
      if (ctx.position.board[t] == ownKnight && ctx.checksAndPins.pinDirection[t] == 0) p = Add(p, t, b, 0, 0, 0);
    }
    // A bishop, rook or queen sliding onto b.
    for (int pass = 0; pass < 2; pass++) {
      const uint8_t slider = uint8_t(s | (pass == 0 ? Bishop : Rook));
      for (int k = 0; k < 4; k++) {
        int step = pass == 0 ? bishopDirections[k] : rookDirections[k];
        int t = FirstOccupiedOnRay(ctx, b, pass == 0 ? 4 + k : k, step);
        if (t && (ctx.position.board[t] == slider || ctx.position.board[t] == ownQueen) &&
            MayMoveAlong(ctx.checksAndPins.pinDirection[t], step))
          p = Add(p, t, b, 0, 0, 0);
      }
    }
  }
  return p;
}

// Evasions with one or two checkers, in the order the search expects.
Move* gen::GenerateEvasions(BoardContext& ctx, Move* p) {
  const int k0 = ctx.position.kingSquare[ctx.position.sideToMove];
  if (ctx.checksAndPins.checkCount == 1) {
    p = CaptureChecker(ctx, p, ctx.checksAndPins.checkers[0]);
    if (ctx.checksAndPins.checkers[0].direction != 0 &&
        k0 + ctx.checksAndPins.checkers[0].direction != ctx.checksAndPins.checkers[0].square)
      p = BlockCheck(ctx, p, ctx.checksAndPins.checkers[0]);
  }
  p = GenerateKingMoves(ctx, p, k0);
  return p;
}

void gen::FinishList(Move* buf, int n, Move*& list, int& count) {
  count = n;
  if (n > 0) list = buf;
}

void GenerateMoves(BoardContext& ctx, Move*& list, int& count) {
  FindChecksAndPins(ctx);
  if (ctx.checksAndPins.checkCount > 2) {
    Say("Error (times in check): %d\n", ctx.checksAndPins.checkCount);
    count = 0;
    return;
  }
  const int s = ctx.position.sideToMove;
  Move* const buf = ctx.moveFrames[ctx.position.ply];
  Move* p = buf;
  if (ctx.checksAndPins.checkCount == 0) {
    // Read once: the stores of move records make the compiler load every global again.
    const uint64_t pawnTargets = PawnTargets(ctx), notOwn = ~ctx.position.colourBits[s];
    for (int i = 0; i < ctx.position.pieceCount[s]; i++) {
      const int q = ctx.position.pieceList[s][i].square;
      const uint8_t code = ctx.position.pieceList[s][i].piece;
      if (code & Pawn) {
        p = GeneratePawnMoves(ctx, p, q, pawnTargets);
      } else if (code & Knight) {
        if (ctx.checksAndPins.pinDirection[q]) continue;
        for (int j = 0; j < 8 && knightTargets[q][j]; j++) {
          int t = knightTargets[q][j];
          uint8_t target = ctx.position.board[t];
          if (target == Empty)
            p = Add(p, q, t, 0, 0, 0);
          else if (IsEnemy(target, s))
            p = Add(p, q, t, target, 0, MoveCapture);
        }
      } else if (code & King) {
        p = GenerateKingMoves(ctx, p, q);
      } else {
        if (code & (Bishop | Queen)) p = SliderMoves<true>(ctx, p, q, s, ctx.checksAndPins.pinDirection[q], notOwn);
        if (code & (Rook | Queen)) p = SliderMoves<false>(ctx, p, q, s, ctx.checksAndPins.pinDirection[q], notOwn);
      }
    }
  } else {
    p = GenerateEvasions(ctx, p);
  }
  FinishList(buf, int(p - buf), list, count);
  ctx.moveCounters.generatorCalls++;
  ctx.moveCounters.movesGenerated += uint32_t(count);
}

bool IsAttacked(BoardContext& ctx, int t, int colour) { return AttackedThrough(ctx, t, colour, Occupied(ctx)); }

bool IsAttackedThrough(BoardContext& ctx, int t, int colour, uint64_t occupied) {
  return AttackedThrough(ctx, t, colour, occupied);
}

bool FirstPieceOnRay(BoardContext& ctx, const uint16_t* ray, int maxCount, int& square, uint8_t& code) {
  for (int i = 0; i < maxCount && ray[i]; i++) {
    uint8_t c = ctx.position.board[ray[i]];
    if (c == Empty) continue;
    if (c == OffBoard) return false;
    square = ray[i];
    code = c;
    return true;
  }
  return false;
}
