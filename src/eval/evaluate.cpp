// eval/evaluate.cpp — the legal-move test behind mate and stalemate, and the static balance.
#include <cstdio>
#include "board/generator.h"
#include "eval/eval.h"

using gen::IsEnemy;
using gen::MayMoveAlong;

namespace {
// Ray and target lists hold 0 where the board ends, so t is tested first and square 0 never passes
// as an empty one.
inline bool FreeOrEnemy(BoardContext& ctx, int t, int s) {
  return t && (ctx.position.board[t] == Empty || IsEnemy(ctx.position.board[t], s));
}

// First occupied square along a ray, 0 if the ray ends first; walked on the board, which the
// en-passant test changes for a moment without touching the bit sets.
inline int FirstOccupied(BoardContext& ctx, const uint16_t* ray) {
  for (; *ray; ++ray)
    if (ctx.position.board[*ray]) return *ray;
  return 0;
}

// En passant onto t by the pawn on q, unless it uncovers a rook or queen along the king's rank.
bool EnPassantIsLegal(BoardContext& ctx, int q, int t) {
  // Both pawns leave the same rank in one move, so both are lifted before looking along the king's
  // rank. The target t stays empty: a rook seen through t on the king's rank would already be
  // giving check, and this test is reached only without one.
  const int s = ctx.position.sideToMove, o = 1 - s, k = ctx.position.kingSquare[s];
  // The captured pawn stands one rank behind the target, seen from the capturing side, and a rank
  // is 16 squares wide.
  const int victim = s == White ? t - 16 : t + 16;
  const uint8_t own = ctx.position.board[q], other = ctx.position.board[victim];
  ctx.position.board[q] = Empty;
  ctx.position.board[victim] = Empty;
  bool legal = true;
  for (int dir = 2; dir < 4 && legal; dir++) {
    int a = FirstOccupied(ctx, straightRays[k][dir]);
    if (a && (ctx.position.board[a] == (o | Rook) || ctx.position.board[a] == (o | Queen))) legal = false;
  }
  // Both squares must be restored whatever the result, as the bit sets still show the pawns there.
  ctx.position.board[q] = own;
  ctx.position.board[victim] = other;
  return legal;
}

// Double pushes need no test of their own, because they need the single-push square empty too, and
// that alone already gives a move.
bool PawnCanMove(BoardContext& ctx, int q, int s) {
  const int pin = ctx.checksAndPins.pinDirection[q];
  // A pin along the file leaves the pawn free to push, since it stays between its king and the
  // pinning piece.
  if ((pin == 0 || pin == 16 || pin == -16) && ctx.position.board[pawnPushes[s][q].single] == Empty) return true;
  for (int c = 0; c < 2; c++) {
    int t = pawnCaptures[s][q][c];
    if (!t || !MayMoveAlong(pin, pawnCaptureDirections[s][c])) continue;
    if (IsEnemy(ctx.position.board[t], s)) return true;
    // The en-passant square is empty, so the enemy test above cannot find this capture.
    if (t == ctx.position.enPassantSquare[ctx.position.ply] && EnPassantIsLegal(ctx, q, t)) return true;
  }
  return false;
}

// Only the first square of each ray matters: if it is free or holds an enemy there is a move, and
// if an own piece stands there nothing beyond it can be reached.
bool SliderCanMove(BoardContext& ctx, int q, int s, bool diagonal) {
  const int pin = ctx.checksAndPins.pinDirection[q];
  for (int k = 0; k < 4; k++) {
    int step = diagonal ? bishopDirections[k] : rookDirections[k];
    if (MayMoveAlong(pin, step) && FreeOrEnemy(ctx, diagonal ? diagonalRays[q][k][0] : straightRays[q][k][0], s))
      return true;
  }
  return false;
}

// Not in check: stops at the first piece, in list order, that has a legal move.
bool AnyMoveWithoutCheck(BoardContext& ctx) {
  const int s = ctx.position.sideToMove;
  for (int i = 0; i < ctx.position.pieceCount[s]; i++) {
    const int q = ctx.position.pieceList[s][i].square;
    const uint8_t code = ctx.position.pieceList[s][i].piece;
    if (code & Pawn) {
      if (PawnCanMove(ctx, q, s)) return true;
    } else if (code & Knight) {
      // No knight step stays on the line of a pin, so a pinned knight has no move at all.
      if (ctx.checksAndPins.pinDirection[q]) continue;
      for (int j = 0; j < 8 && knightTargets[q][j]; j++)
        if (FreeOrEnemy(ctx, knightTargets[q][j], s)) return true;
    } else if (code & King) {
      if (KingCanMove(ctx, q)) return true;
    } else {
      if ((code & (Bishop | Queen)) && SliderCanMove(ctx, q, s, true)) return true;
      if ((code & (Rook | Queen)) && SliderCanMove(ctx, q, s, false)) return true;
    }
  }
  return false;
}

// A slider of the side to move met first along some ray from c, free to move along it.
bool SliderReaches(BoardContext& ctx, int c, int s) {
  // The search runs outward from the target c, so the direction tested against the pin is the
  // reverse of the slider's own move.
  const uint8_t bishop = uint8_t(s | Bishop), rook = uint8_t(s | Rook), queen = uint8_t(s | Queen);
  for (int k = 0; k < 4; k++) {
    int t = gen::FirstOccupiedOnRay(ctx, c, 4 + k, bishopDirections[k]);
    if (t && (ctx.position.board[t] == bishop || ctx.position.board[t] == queen) &&
        MayMoveAlong(ctx.checksAndPins.pinDirection[t], bishopDirections[k]))
      return true;
  }
  for (int k = 0; k < 4; k++) {
    int t = gen::FirstOccupiedOnRay(ctx, c, k, rookDirections[k]);
    if (t && (ctx.position.board[t] == rook || ctx.position.board[t] == queen) &&
        MayMoveAlong(ctx.checksAndPins.pinDirection[t], rookDirections[k]))
      return true;
  }
  return false;
}

// Knight steps are symmetric: the squares a knight on c would reach are those from which a knight
// reaches c.
bool KnightReaches(BoardContext& ctx, int c, int s) {
  const uint8_t knight = uint8_t(s | Knight);
  for (int i = 0; i < 8 && knightTargets[c][i]; i++)
    if (ctx.position.board[knightTargets[c][i]] == knight && ctx.checksAndPins.pinDirection[knightTargets[c][i]] == 0)
      return true;
  return false;
}

// One checker: capture it, take it en passant, block its line, or step aside.
bool AnyEvasion(BoardContext& ctx) {
  const int s = ctx.position.sideToMove, o = 1 - s, k = ctx.position.kingSquare[s];
  const int c = ctx.checksAndPins.checkers[0].square, d = ctx.checksAndPins.checkers[0].direction;
  const uint8_t ownPawn = uint8_t(s | Pawn);
  for (int i = 0; i < 2; i++) {
    // The squares an enemy pawn on c would attack are those from which an own pawn captures on c.
    int t = pawnCaptures[o][c][i];
    if (t && ctx.position.board[t] == ownPawn &&
        MayMoveAlong(ctx.checksAndPins.pinDirection[t], pawnCaptureDirections[o][i]))
      return true;
  }
  // This matches only when the checker is the pawn that has just advanced two squares. With White
  // to move and the checker on e5, the en-passant square is e6 and the capturers stand on d5 or
  // f5. That pawn checks from a neighbouring rank, so removing both pawns cannot open the king's
  // rank.
  if (ctx.position.enPassantSquare[ctx.position.ply] == c + (s == White ? 16 : -16))
    for (int side : {c + 1, c - 1})
      if (ctx.position.board[side] == ownPawn && ctx.checksAndPins.pinDirection[side] == 0) return true;
  if (KnightReaches(ctx, c, s)) return true;
  if (SliderReaches(ctx, c, s)) return true;
  // d is the step from the king towards the checker; when the first step already lands on c, there
  // is no square between to block.
  if (d != 0 && k + d != c && CanInterpose(ctx)) return true;
  return KingCanMove(ctx, k);
}
}  // namespace

// Reads the check count, so FindChecksAndPins must have run for this position. Captures are
// included, as only squares held by the king's own side are left out.
int KingCanMove(BoardContext& ctx, int k) {
  const int s = ctx.position.sideToMove, o = 1 - s;
  // With the king still counted, a rook on e8 checking a king on e4 would seem unable to reach e3.
  const uint64_t occupied = gen::Occupied(ctx) & ~SquareBit(k);  // attacks through the king's square must be seen
  int result = 0;
  // Only whether some step is safe counts, so the squares not held by its own side go in bit order.
  for (uint64_t steps = kingBits[k] & ~ctx.position.colourBits[s]; steps && !result; steps &= steps - 1)
    result = !gen::AttackedThrough(ctx, SquareOfBit(__builtin_ctzll(steps)), o, occupied);
  if (!result && ctx.checksAndPins.checkCount == 0) {
    const uint8_t rights = ctx.position.castlingRights[ctx.position.ply];
    for (int right : {CastlingRuleIndex(s, false), CastlingRuleIndex(s, true)})
      if (!result && (rights & (1 << right)))
        result = gen::CastleIsOpen(ctx, ctx.position.castlingRules[right], o, occupied);
  }
  return result;
}

// Needs a single checker and a nonzero d; with d at 0 the walk would stay on the king's square and
// never reach c.
int CanInterpose(BoardContext& ctx) {
  const int s = ctx.position.sideToMove, k = ctx.position.kingSquare[s], c = ctx.checksAndPins.checkers[0].square,
            d = ctx.checksAndPins.checkers[0].direction;
  const uint8_t ownPawn = uint8_t(s | Pawn);
  const int back = s == White ? -16 : 16, thirdRank = s == White ? 3 : 6;
  for (int sq = k + d; sq != c; sq += d) {
    int behind = sq + back;
    if (ctx.position.board[behind] == ownPawn) {
      int pin = ctx.checksAndPins.pinDirection[behind];
      // This covers a double push: to block on e4, White needs e3 empty, which is rank 3, and a
      // pawn on e2. For Black the same holds with e5, e6 and e7.
      if (pin == 0 || pin == 16 || pin == -16) return 1;
    } else if (ctx.position.board[behind] == Empty && RankOf(behind) == thirdRank &&
               ctx.position.board[behind + back] == ownPawn) {
      int pin = ctx.checksAndPins.pinDirection[behind + back];
      if (pin == 0 || pin == 16 || pin == -16) return 1;
    }
    if (KnightReaches(ctx, sq, s)) return 1;
    if (SliderReaches(ctx, sq, s)) return 1;
  }
  return 0;
}

// The score is seen from the side to move, as the negating search expects: sums of 40 and 6000
// against 25 and 5900 give 115.
int16_t StaticBalance(BoardContext& ctx) {
  const int s = ctx.position.sideToMove, o = 1 - s;
  return int16_t(ctx.position.positionalSum[s] + ctx.position.material[s] - ctx.position.positionalSum[o] -
                 ctx.position.material[o]);
}

// The checks and pins must be found first, because every helper below reads them. A false result
// means mate when there is a check and stalemate when there is none.
bool SideToMoveCanMove(BoardContext& ctx) {
  FindChecksAndPins(ctx);
  if (ctx.checksAndPins.checkCount == 0) return AnyMoveWithoutCheck(ctx);
  if (ctx.checksAndPins.checkCount == 1) return AnyEvasion(ctx);
  // One move cannot capture or block two checkers, so only a king step can help.
  if (ctx.checksAndPins.checkCount == 2) return KingCanMove(ctx, ctx.position.kingSquare[ctx.position.sideToMove]);
  Say("Error (times in check): %d\n", ctx.checksAndPins.checkCount);
  return false;
}
