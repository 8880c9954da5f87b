// board/generator.h — routines shared by the full and the quiescence move generators.
#pragma once
#include <cstring>
#include "board/board.h"

namespace gen {
inline bool IsEnemy(uint8_t code, int s) { return code && !(code & OffBoard) && (code & 1) != s; }
// IsEnemy for a square known not to be empty: one test instead of three.
inline bool IsEnemyPiece(uint8_t code, int s) { return ((code ^ s) & (OffBoard | 1)) == 1; }
inline bool MayMoveAlong(int pin, int step) { return pin == 0 || pin == step || pin == -step; }
inline int PromotionRank(int s) { return s == White ? 7 : 2; }

inline uint64_t Occupied(BoardContext& ctx) { return ctx.position.colourBits[White] | ctx.position.colourBits[Black]; }

// The first occupied square along ray r of square q (0..3 straight, 4..7 diagonal, stepping by
// step), 0 if none. Read from the ray's bits instead of walked: the lowest bit on a ray that climbs
// the board, the highest on one that descends.
inline int FirstOccupiedOnRay(BoardContext& ctx, int q, int r, int step) {
  const uint64_t blockers = rayBits[q][r] & Occupied(ctx);
  if (!blockers) return 0;
  return SquareOfBit(step > 0 ? __builtin_ctzll(blockers) : 63 - __builtin_clzll(blockers));
}

// Whether colour c attacks square t with the given squares taken as occupied. Bit sets answer
// it with a few tests instead of a walk along eight rays: only a slider on one of t's lines needs
// its line checked, and that is one test against the squares between.
inline bool AttackedThrough(BoardContext& ctx, int t, int c, uint64_t occupied) {
  if ((pawnAttackerBits[c][t] & ctx.position.pieceBits[c | Pawn]) |
      (knightBits[t] & ctx.position.pieceBits[c | Knight]) | (kingBits[t] & ctx.position.pieceBits[c | King]))
    return true;
  const uint64_t queens = ctx.position.pieceBits[c | Queen];
  uint64_t sliders = (diagonalLineBits[t] & (ctx.position.pieceBits[c | Bishop] | queens)) |
                     (straightLineBits[t] & (ctx.position.pieceBits[c | Rook] | queens));
  const uint64_t* between = betweenBits[BitOf(t)];
  for (; sliders; sliders &= sliders - 1)
    if (!(between[__builtin_ctzll(sliders)] & occupied)) return true;
  return false;
}

// Whether the side to move, not in check, may castle by `rule` now: the squares between king and rook
// empty, and no square the king crosses or lands on attacked. `occupied` is the board without the
// king; the rook is lifted as well, as a rook beside the king may hide an attacker on the home rank
// that its move lets through. Inlined into the generator, whose every node with a right asks it.
inline __attribute__((always_inline)) bool CastleIsOpen(BoardContext& ctx, const CastlingRule& rule, int enemy,
                                                        uint64_t occupied) {
  if (Occupied(ctx) & rule.mustBeEmpty) return false;
  const uint64_t through = occupied & ~SquareBit(rule.rookFrom);
  for (uint64_t path = rule.kingPath; path; path &= path - 1)
    if (AttackedThrough(ctx, SquareOfBit(__builtin_ctzll(path)), enemy, through)) return false;
  return true;
}

// One 8-byte store per move record (the record is 7 bytes and a zero pad). The routines pass the
// write position by value and return it: a count kept behind a reference would be stored and
// loaded again around every record.
inline Move* Add(Move* p, int from, int to, uint8_t captured, uint8_t promotion, uint8_t flags) {
  static_assert(sizeof(Move) == 8, "a move record is packed into one word");
  const uint64_t word = uint64_t(uint16_t(from)) | uint64_t(uint16_t(to)) << 16 | uint64_t(captured) << 32 |
                        uint64_t(promotion) << 40 | uint64_t(flags) << 48;
  memcpy(p, &word, sizeof(word));
  return p + 1;
}

// Queen, knight, rook, bishop: the order in which promotions are listed.
inline Move* AddPromotions(Move* p, int s, int from, int to, uint8_t captured) {
  uint8_t flags = captured ? uint8_t(MovePromotion | MoveCapture) : MovePromotion;
  p = Add(p, from, to, captured, uint8_t(s | Queen), flags);
  p = Add(p, from, to, captured, uint8_t(s | Knight), flags);
  p = Add(p, from, to, captured, uint8_t(s | Rook), flags);
  return Add(p, from, to, captured, uint8_t(s | Bishop), flags);
}

Move* PawnCapturesOnto(BoardContext& ctx, Move* p, int q);
// What the side to move's pawns may take: the enemy's squares and the en-passant square. The
// generators read it once before their piece loop, as the stores of move records make the
// compiler load every global again.
inline uint64_t PawnTargets(BoardContext& ctx) {
  const int ep = ctx.position.enPassantSquare[ctx.position.ply];
  return ctx.position.colourBits[1 - ctx.position.sideToMove] | (ep != NoSquare ? SquareBit(ep) : 0);
}
// Captures of one pawn of colour s, en passant included. Most pawns have nothing to take, which
// one test against the targets finds.
inline Move* PawnCaptureMoves(BoardContext& ctx, Move* p, int q, int s, uint64_t targets) {
  return (pawnAttackerBits[1 - s][q] & targets) ? PawnCapturesOnto(ctx, p, q) : p;
}
Move* GenerateKingMoves(BoardContext& ctx, Move* p, int q);
Move* CaptureChecker(BoardContext& ctx, Move* p, const CheckInfo& c);
Move* PawnCapturesChecker(BoardContext& ctx, Move* p, const CheckInfo& c);
Move* BlockCheck(BoardContext& ctx, Move* p, const CheckInfo& c);
Move* GenerateEvasions(BoardContext& ctx, Move* p);
// Hands the filled frame to the caller; an empty one leaves the caller's pointer as it was.
void FinishList(Move* buf, int n, Move*& list, int& count);
}  // namespace gen
