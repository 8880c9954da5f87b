// board/move_legality.cpp — whether a move from outside the generators (a table entry) is legal here.
#include "board/board.h"
#include "board/generator.h"

using gen::AttackedThrough;
using gen::Occupied;

namespace {
// Whether colour c attacks square t once the squares of `removed` lost their pieces and `occupied` holds
// the board after the move: the captured piece attacks nothing any more.
bool AttackedAfter(BoardContext& ctx, int t, int c, uint64_t occupied, uint64_t removed) {
  const Position& p = ctx.position;
  const uint64_t kept = ~removed;
  if ((pawnAttackerBits[c][t] & p.pieceBits[c | Pawn] & kept) | (knightBits[t] & p.pieceBits[c | Knight] & kept) |
      (kingBits[t] & p.pieceBits[c | King]))
    return true;
  const uint64_t queens = p.pieceBits[c | Queen];
  uint64_t sliders = ((diagonalLineBits[t] & (p.pieceBits[c | Bishop] | queens)) |
                      (straightLineBits[t] & (p.pieceBits[c | Rook] | queens))) &
                     kept;
  const uint64_t* between = betweenBits[BitOf(t)];
  for (; sliders; sliders &= sliders - 1)
    if (!(between[__builtin_ctzll(sliders)] & occupied)) return true;
  return false;
}

bool IsPromotionPiece(uint8_t promotion, int s) {
  return promotion == (s | Queen) || promotion == (s | Knight) || promotion == (s | Rook) || promotion == (s | Bishop);
}

// A pawn's step, double step, capture or en passant, with a promotion exactly when it reaches the last rank.
bool PawnMoveFits(BoardContext& ctx, const Move& m, int s) {
  const Position& p = ctx.position;
  const bool lastRank = RankOf(m.to) == (s == White ? 8 : 1);
  if (lastRank != bool(m.flags & MovePromotion)) return false;
  if (lastRank ? !IsPromotionPiece(m.promotion, s) : m.promotion != 0) return false;
  const PawnPush& push = pawnPushes[s][m.from];
  const uint8_t kind = uint8_t(m.flags & ~MovePromotion);
  if (kind == 0) return m.to == push.single && p.board[m.to] == Empty;
  if (kind == MoveDoublePush)
    return m.to == push.dbl && push.dbl != 0 && p.board[push.single] == Empty && p.board[m.to] == Empty;
  if (!(pawnAttackerBits[s][m.to] & SquareBit(m.from))) return false;
  if (kind == MoveCapture) return true;
  return kind == (MoveCapture | MoveEnPassant) && m.to == p.enPassantSquare[p.ply] &&
         p.board[pawnPushes[1 - s][m.to].single] == ((1 - s) | Pawn);
}

// Castling by the position's own rule: the right held, king and rook on their squares, the squares
// between them empty, and neither the king's square nor one it crosses or lands on attacked. In
// Chess960 the king may land on its rook's square or stay where it stands.
bool CastlingFits(BoardContext& ctx, const Move& m, int s) {
  if ((m.flags != MoveCastleShort && m.flags != MoveCastleLong) || m.captured || m.promotion) return false;
  if (!CastleFitsBoard(ctx.position, m)) return false;
  const CastlingRule& rule = CastlingRuleOf(ctx.position, m);
  const uint64_t occupied = Occupied(ctx) & ~SquareBit(rule.kingFrom);
  return !AttackedThrough(ctx, rule.kingFrom, 1 - s, occupied) && gen::CastleIsOpen(ctx, rule, 1 - s, occupied);
}

// A piece's own way from its square to the target: a knight's jump, a king's step, a slider's free line.
bool PieceReaches(BoardContext& ctx, uint8_t piece, int from, int to) {
  const uint64_t target = SquareBit(to);
  if (piece & Knight) return knightBits[from] & target;
  if (piece & King) return kingBits[from] & target;
  const bool diagonal = diagonalLineBits[from] & target, straight = straightLineBits[from] & target;
  if (!((diagonal && (piece & (Bishop | Queen))) || (straight && (piece & (Rook | Queen))))) return false;
  return !(betweenBits[BitOf(from)][BitOf(to)] & Occupied(ctx));
}
}  // namespace

bool MoveIsLegal(BoardContext& ctx, const Move& m) {
  const Position& p = ctx.position;
  const int s = p.sideToMove, o = 1 - s;
  if (m.from >= SquareCount || m.to >= SquareCount) return false;
  const uint8_t piece = p.board[m.from], target = p.board[m.to];
  if (piece == Empty || (piece & OffBoard) || (piece & 1) != s || (target & OffBoard)) return false;
  // Before the target is looked at: a castling king may land on its own rook, or not move at all.
  if (m.flags & (MoveCastleShort | MoveCastleLong)) return (piece & King) && CastlingFits(ctx, m, s);
  if (m.from == m.to) return false;
  if (target != Empty && ((target & 1) == s || (target & King))) return false;
  // The record must say what the board holds: the captured piece, or none.
  const bool enPassant = m.flags & MoveEnPassant;
  if (enPassant ? m.captured != (o | Pawn) || target != Empty
                : m.captured != target || bool(m.flags & MoveCapture) != (target != Empty))
    return false;
  if (piece & Pawn) {
    if (!PawnMoveFits(ctx, m, s)) return false;
  } else if ((m.flags & ~MoveCapture) || m.promotion || !PieceReaches(ctx, piece, m.from, m.to)) {
    return false;
  }
  // The own king may not stand attacked once the move is made.
  const uint64_t victim = enPassant ? SquareBit(pawnPushes[o][m.to].single) : target ? SquareBit(m.to) : 0;
  const uint64_t occupied = (Occupied(ctx) & ~SquareBit(m.from) & ~victim) | SquareBit(m.to);
  const int king = (piece & King) ? m.to : p.kingSquare[s];
  return !AttackedAfter(ctx, king, o, occupied, victim);
}
