// board/make_move.cpp — MakeMove and UnmakeMove with incremental key, material and positional sums.
#include <cstring>
#include "board/board.h"
#include "board/notation.h"
#include "config/config.h"
#include "board/keys.h"

namespace {
inline void RemoveFromList(BoardContext& ctx, int c, int square) {
  int last = --ctx.position.pieceCount[c];
  int slot = ctx.position.pieceIndex[square];
  ctx.position.pieceList[c][slot] = ctx.position.pieceList[c][last];
  ctx.position.pieceIndex[ctx.position.pieceList[c][slot].square] = uint8_t(slot);
}

inline void AppendToList(BoardContext& ctx, int c, int square, uint8_t code) {
  ctx.position.pieceIndex[square] = ctx.position.pieceCount[c];
  ctx.position.pieceList[c][ctx.position.pieceCount[c]] = {uint16_t(square), code};
  ctx.position.pieceCount[c]++;
}

// Puts a piece on its square in the bit sets or takes it off.
inline void ToggleBits(BoardContext& ctx, uint8_t code, int square) {
  ctx.position.pieceBits[code] ^= SquareBit(square);
  ctx.position.colourBits[code & 1] ^= SquareBit(square);
}

inline void XorPiece(uint64_t& key, uint8_t code, int square) {
  const uint64_t* squareKeys = GetHashTable(code);
  if (squareKeys) key ^= squareKeys[square];
}

// Castling lifts king and rook before placing either: the king may land where its rook stood, the
// rook where the king stood, and either may stay on its square.
inline void PlaceCastlingPieces(BoardContext& ctx, int s, int kingFrom, int kingTo, int rookFrom, int rookTo) {
  Position& pos = ctx.position;
  const uint8_t king = uint8_t(King | s), rook = uint8_t(Rook | s);
  const uint8_t kingSlot = pos.pieceIndex[kingFrom], rookSlot = pos.pieceIndex[rookFrom];
  pos.board[kingFrom] = pos.board[rookFrom] = Empty;
  pos.pieceIndex[kingFrom] = pos.pieceIndex[rookFrom] = 0;
  const uint64_t before = SquareBit(kingFrom) | SquareBit(rookFrom), after = SquareBit(kingTo) | SquareBit(rookTo);
  pos.pieceBits[king] ^= SquareBit(kingFrom) ^ SquareBit(kingTo);
  pos.pieceBits[rook] ^= SquareBit(rookFrom) ^ SquareBit(rookTo);
  pos.colourBits[s] ^= before ^ after;
  pos.board[kingTo] = king;
  pos.board[rookTo] = rook;
  pos.pieceIndex[kingTo] = kingSlot;
  pos.pieceIndex[rookTo] = rookSlot;
  pos.pieceList[s][kingSlot].square = uint16_t(kingTo);
  pos.pieceList[s][rookSlot].square = uint16_t(rookTo);
}

// The positional sums wrap in 16 bits: the incentive enters them as a 16-bit value.
inline int CastleBonus(bool shortSide) {
  return int16_t(uint16_t(uint32_t(shortSide ? settings.castlingIncentive : settings.castlingIncentive / 2)));
}

// The key of the position after m is made at ply n, read from the board before it changes, and the
// castling rights it leaves in `rights`.
inline uint64_t KeyAfter(BoardContext& ctx, const Move& m, int n, uint8_t& rights) {
  const int s = ctx.position.sideToMove, o = 1 - s;
  const uint8_t piece = ctx.position.board[m.from];
  rights = ctx.position.castlingRights[n];
  uint64_t key = ctx.position.hashKey[n];
  XorPiece(key, piece, m.from);
  XorPiece(key, piece, m.to);
  // A king or rook leaving its start square, or a rook taken on it, loses the rights it carries.
  if (rights) {
    uint8_t lost = rights & (ctx.position.castlingLoss[m.from] | ctx.position.castlingLoss[m.to]);
    rights &= uint8_t(~lost);
    for (; lost; lost &= uint8_t(lost - 1)) key ^= CastlingKey(__builtin_ctz(lost));
  }
  if (m.flags & MoveEnPassant)
    key ^= zobrist.pawnHashTable[o][pawnPushes[o][m.to].single];
  else if (m.flags & MoveCapture)
    XorPiece(key, ctx.position.board[m.to], m.to);
  if (m.flags & (MoveCastleShort | MoveCastleLong)) {
    const CastlingRule& rule = CastlingRuleOf(ctx.position, m);
    key ^= zobrist.rookHashTable[s][rule.rookFrom] ^ zobrist.rookHashTable[s][rule.rookTo];
  }
  if (m.flags & MovePromotion) {
    XorPiece(key, m.promotion, m.to);
    key ^= zobrist.pawnHashTable[s][m.to];
  }
  if (m.flags & MoveDoublePush) key ^= zobrist.enPassantHashTable[m.from & 15];
  if (ctx.position.enPassantSquare[n] != NoSquare)
    key ^= zobrist.enPassantHashTable[ctx.position.enPassantSquare[n] & 15];
  return key ^ zobrist.movedHash;
}
// Everything but castling: a captured piece leaves the board, a promoted pawn changes, and the piece
// moves on the board, in its list and in the bit sets.
inline void MovePieceAndTake(BoardContext& ctx, const Move& m, uint8_t piece, int s, int o) {
  // A captured piece leaves the board, its list and its side's sums; en passant takes the pawn
  // behind the destination.
  if (m.flags & MoveEnPassant) {
    int q = pawnPushes[o][m.to].single;
    ctx.position.material[o] -= ctx.terms.pieceValue[ctx.position.board[q]];
    ToggleBits(ctx, ctx.position.board[q], q);
    ctx.position.board[q] = Empty;
    RemoveFromList(ctx, o, q);
    ctx.position.positionalSum[o] = int16_t(ctx.position.positionalSum[o] - ctx.terms.pawnEvalTable[o][q]);
  } else if (m.flags & MoveCapture) {
    uint8_t x = ctx.position.board[m.to];
    ctx.position.material[o] -= ctx.terms.pieceValue[x];
    ToggleBits(ctx, x, m.to);
    RemoveFromList(ctx, o, m.to);
    ctx.position.positionalSum[o] = int16_t(ctx.position.positionalSum[o] -
                                            (GetEvalTable(ctx, x)[m.to] + ctx.terms.exchangeBonus));
  }

  // A promotion: the pawn becomes the new piece, with its value and table.
  if (m.flags & MovePromotion) {
    uint8_t np = m.promotion;
    ctx.position.material[s] += ctx.terms.pieceValue[np] - ctx.terms.pieceValue[piece];
    ctx.position.board[m.from] = np;
    ctx.position.pieceList[s][ctx.position.pieceIndex[m.from]].piece = np;
    ctx.position.positionalSum[s] = int16_t(ctx.position.positionalSum[s] + GetEvalTable(ctx, np)[m.to] -
                                            ctx.terms.pawnEvalTable[s][m.to]);
  }

  // The piece moves on the board, in its list and in the bit sets.
  ctx.position.pieceBits[piece] ^= SquareBit(m.from);
  ctx.position.pieceBits[ctx.position.board[m.from]] ^= SquareBit(m.to);
  ctx.position.colourBits[s] ^= SquareBit(m.from) | SquareBit(m.to);
  ctx.position.board[m.to] = ctx.position.board[m.from];
  ctx.position.board[m.from] = Empty;
  ctx.position.pieceIndex[m.to] = ctx.position.pieceIndex[m.from];
  ctx.position.pieceList[s][ctx.position.pieceIndex[m.to]].square = m.to;
  ctx.position.pieceIndex[m.from] = 0;
}
// Everything but castling, undone: the piece goes back to its origin, a promoted piece becomes a pawn
// again and a captured piece comes back. Returns the piece as it stands on its origin.
inline uint8_t TakeBackPieceAndCapture(BoardContext& ctx, const Move& m, int s, int o) {
  // The piece goes back to its origin on the board, in its list and in the bit sets.
  int i = ctx.position.pieceIndex[m.to];
  ctx.position.pieceList[s][i].square = m.from;
  ctx.position.pieceIndex[m.from] = uint8_t(i);
  ctx.position.pieceIndex[m.to] = 0;
  ctx.position.board[m.from] = ctx.position.board[m.to];
  ctx.position.board[m.to] = Empty;
  uint8_t piece = ctx.position.board[m.from];
  if (piece & King) ctx.position.kingSquare[s] = m.from;
  ctx.position.pieceBits[piece] ^= SquareBit(m.from) | SquareBit(m.to);
  ctx.position.colourBits[s] ^= SquareBit(m.from) | SquareBit(m.to);

  // An undone promotion: the piece becomes a pawn again.
  if (m.flags & MovePromotion) {
    uint8_t pawn = uint8_t(s | Pawn);
    ctx.position.material[s] += ctx.terms.pieceValue[pawn] - ctx.terms.pieceValue[piece];
    ctx.position.board[m.from] = pawn;
    ctx.position.pieceBits[piece] ^= SquareBit(m.from);
    ctx.position.pieceBits[pawn] ^= SquareBit(m.from);
    ctx.position.pieceList[s][i].piece = pawn;
    ctx.position.positionalSum[s] = int16_t(ctx.position.positionalSum[s] -
                                            (GetEvalTable(ctx, piece)[m.to] - ctx.terms.pawnEvalTable[s][m.to]));
    piece = pawn;
  }

  // A captured piece comes back, at the end of its list.
  if (m.flags & MoveEnPassant) {
    uint8_t x = m.captured;
    int q = pawnPushes[o][m.to].single;
    ctx.position.material[o] += ctx.terms.pieceValue[x];
    AppendToList(ctx, o, q, x);
    ctx.position.board[q] = x;
    ToggleBits(ctx, x, q);
    ctx.position.positionalSum[o] = int16_t(ctx.position.positionalSum[o] + ctx.terms.pawnEvalTable[o][q]);
  } else if (m.flags & MoveCapture) {
    uint8_t x = m.captured;
    ctx.position.board[m.to] = x;
    ToggleBits(ctx, x, m.to);
    ctx.position.material[o] += ctx.terms.pieceValue[x];
    AppendToList(ctx, o, m.to, x);
    ctx.position.positionalSum[o] = int16_t(ctx.position.positionalSum[o] + ctx.terms.exchangeBonus +
                                            GetEvalTable(ctx, x)[m.to]);
  }
  return piece;
}
}  // namespace

void PrefetchAfter(BoardContext& ctx, const Move& m) {
  // Only a move that will be made may report a piece without keys: a guess stays silent.
  const uint64_t* const* keysOf = pieceKeyTables.hashTableOf;
  if (!keysOf[ctx.position.board[m.from]] ||
      ((m.flags & (MoveCapture | MoveEnPassant)) == MoveCapture && !keysOf[ctx.position.board[m.to]]) ||
      ((m.flags & MovePromotion) && !keysOf[m.promotion]))
    return;
  uint8_t rights;
  PrefetchKey(ctx, KeyAfter(ctx, m, ctx.position.ply, rights));
}

void MakeMove(BoardContext& ctx, const Move& m) {
  const int n = ctx.position.ply, p = n + 1, s = ctx.position.sideToMove, o = 1 - s;
  const uint8_t piece = ctx.position.board[m.from];

  // The destination, the move and its text (re-used when the same move was made at this ply
  // before), and the new ply.
  ctx.position.lastToSquare = m.to;
  if (!(n < ctx.position.cachedPlies && SameMove(ctx.position.moveHistory[n], m))) {
    ctx.position.moveHistory[n] = m;
    if (ctx.searchMakesMoves) {
      // Formatting is a tenth of a search node's work; the entry counts as not cached instead.
      if (ctx.position.cachedPlies > n) ctx.position.cachedPlies = uint16_t(n);
    } else {
      MoveToText(ctx, m, ctx.position.moveText[n]);
      ctx.position.cachedPlies = uint16_t(p);
    }
  }
  ctx.position.ply = uint16_t(p);

  // The new key and rights come first, read from the board before it changes, so that the
  // child's table entry starts to load while the rest of the move is made.
  ctx.position.hashKey[p] = KeyAfter(ctx, m, n, ctx.position.castlingRights[p]);
  if (ctx.searchMakesMoves) PrefetchKey(ctx, ctx.position.hashKey[p]);

  // The ply of the last pawn move or capture, carried over unless this move is one.
  ctx.position.lastIrreversible[p] = ((piece & Pawn) || m.captured) ? uint16_t(p) : ctx.position.lastIrreversible[n];

  // The mover's table value: it leaves one square and reaches another.
  const int16_t* table = GetEvalTable(ctx, piece);
  ctx.position.positionalSum[s] = int16_t(ctx.position.positionalSum[s] + table[m.to] - table[m.from]);
  if (piece & King) ctx.position.kingSquare[s] = m.to;

  if (m.flags & (MoveCastleShort | MoveCastleLong)) {
    // Castling moves the rook as well and earns the castling incentive.
    const CastlingRule& rule = CastlingRuleOf(ctx.position, m);
    PlaceCastlingPieces(ctx, s, m.from, m.to, rule.rookFrom, rule.rookTo);
    ctx.position.positionalSum[s] = int16_t(
        ctx.position.positionalSum[s] + CastleBonus((m.flags & MoveCastleShort) != 0) -
        ctx.terms.rookEvalTable[s][rule.rookFrom] + ctx.terms.rookEvalTable[s][rule.rookTo]);
  } else {
    MovePieceAndTake(ctx, m, piece, s, o);
  }

  // A double push leaves the square it passed over open to en passant.
  ctx.position.enPassantSquare[p] = (m.flags & MoveDoublePush) ? pawnPushes[s][m.from].single : uint16_t(NoSquare);

  // The other side is to move.
  ctx.position.sideToMove = uint8_t(o);
}

void UnmakeMove(BoardContext& ctx) {
  const int n = --ctx.position.ply;
  const Move& m = ctx.position.moveHistory[n];
  ctx.position.lastToSquare = n == 0 ? 0 : ctx.position.moveHistory[n - 1].to;
  const int s = ctx.position.sideToMove = uint8_t(1 - ctx.position.sideToMove), o = 1 - s;

  uint8_t piece = uint8_t(King | s);
  if (m.flags & (MoveCastleShort | MoveCastleLong)) {
    // Castling: king and rook go back to their start squares and the incentive comes off.
    const CastlingRule& rule = CastlingRuleOf(ctx.position, m);
    PlaceCastlingPieces(ctx, s, m.to, m.from, rule.rookTo, rule.rookFrom);
    ctx.position.kingSquare[s] = m.from;
    ctx.position.positionalSum[s] = int16_t(ctx.position.positionalSum[s] -
                                            (CastleBonus((m.flags & MoveCastleShort) != 0) -
                                             ctx.terms.rookEvalTable[s][rule.rookFrom] +
                                             ctx.terms.rookEvalTable[s][rule.rookTo]));
  } else {
    piece = TakeBackPieceAndCapture(ctx, m, s, o);
  }

  // The mover's table value, from its destination back to its origin.
  const int16_t* table = GetEvalTable(ctx, piece);
  ctx.position.positionalSum[s] = int16_t(ctx.position.positionalSum[s] - (table[m.to] - table[m.from]));
}
