// board/make_move.cpp — MakeMove and UnmakeMove with incremental key, material and positional sums.
#include <cstring>
#include "board/board.h"
#include "config/config.h"
#include "board/keys.h"

bool searchMakesMoves = false;

namespace {
inline void RemoveFromList(int c, int square) {
  int last = --position.pieceCount[c];
  int slot = position.pieceIndex[square];
  position.pieceList[c][slot] = position.pieceList[c][last];
  position.pieceIndex[position.pieceList[c][slot].square] = uint8_t(slot);
}

inline void AppendToList(int c, int square, uint8_t code) {
  position.pieceIndex[square] = position.pieceCount[c];
  position.pieceList[c][position.pieceCount[c]] = {uint16_t(square), code};
  position.pieceCount[c]++;
}

// Puts a piece on its square in the bit sets or takes it off.
inline void ToggleBits(uint8_t code, int square) {
  position.pieceBits[code] ^= SquareBit(square);
  position.colourBits[code & 1] ^= SquareBit(square);
}

inline void XorPiece(uint64_t& key, uint8_t code, int square) {
  const uint64_t* squareKeys = GetHashTable(code);
  if (squareKeys) key ^= squareKeys[square];
}

inline void MoveRook(int s, int from, int to) {
  ToggleBits(position.board[from], from);
  ToggleBits(position.board[from], to);
  position.board[to] = position.board[from];
  position.board[from] = Empty;
  position.pieceIndex[to] = position.pieceIndex[from];
  position.pieceIndex[from] = 0;
  position.pieceList[s][position.pieceIndex[to]].square = uint16_t(to);
}

// The positional sums wrap in 16 bits: the incentive enters them as a 16-bit value.
inline int CastleBonus(bool shortSide) {
  return int16_t(uint16_t(uint32_t(shortSide ? settings.castlingIncentive : settings.castlingIncentive / 2)));
}

struct RookCorner {
  uint16_t square;
  uint8_t right;
  int colour, side;
};
constexpr RookCorner rookCorners[4] = {{h1, CastleWhiteShort, White, 0},
                                       {a1, CastleWhiteLong, White, 1},
                                       {h8, CastleBlackShort, Black, 0},
                                       {a8, CastleBlackLong, Black, 1}};

// The key of the position after m is made at ply n, read from the board before it changes, and the
// castling rights it leaves in `rights`.
inline uint64_t KeyAfter(const Move& m, int n, uint8_t& rights) {
  const int s = position.sideToMove, o = 1 - s;
  const uint8_t piece = position.board[m.from];
  rights = position.castlingRights[n];
  uint64_t key = position.hashKey[n];
  XorPiece(key, piece, m.from);
  XorPiece(key, piece, m.to);
  // A rook corner left or entered loses its right.
  if (rights) {
    for (const RookCorner& corner : rookCorners)
      if ((m.from == corner.square || m.to == corner.square) && (rights & corner.right)) {
        rights &= uint8_t(~corner.right);
        key ^= zobrist.castlingHashTable[corner.colour][corner.side];
      }
    // A king move loses both rights of its side.
    if (piece & King) {
      const uint8_t own = s == White ? (CastleWhiteShort | CastleWhiteLong) : (CastleBlackShort | CastleBlackLong);
      if (rights & own & (CastleWhiteShort | CastleBlackShort)) key ^= zobrist.castlingHashTable[s][0];
      if (rights & own & (CastleWhiteLong | CastleBlackLong)) key ^= zobrist.castlingHashTable[s][1];
      rights &= uint8_t(~own);
    }
  }
  if (m.flags & MoveEnPassant)
    key ^= zobrist.pawnHashTable[o][pawnPushes[o][m.to].single];
  else if (m.flags & MoveCapture)
    XorPiece(key, position.board[m.to], m.to);
  if (m.flags & MoveCastleShort)
    key ^= s == White ? zobrist.rookHashTable[s][f1] ^ zobrist.rookHashTable[s][h1]
                      : zobrist.rookHashTable[s][f8] ^ zobrist.rookHashTable[s][h8];
  else if (m.flags & MoveCastleLong)
    key ^= s == White ? zobrist.rookHashTable[s][d1] ^ zobrist.rookHashTable[s][a1]
                      : zobrist.rookHashTable[s][d8] ^ zobrist.rookHashTable[s][a8];
  if (m.flags & MovePromotion) {
    XorPiece(key, m.promotion, m.to);
    key ^= zobrist.pawnHashTable[s][m.to];
  }
  if (m.flags & MoveDoublePush) key ^= zobrist.enPassantHashTable[m.from & 15];
  if (position.enPassantSquare[n] != NoSquare) key ^= zobrist.enPassantHashTable[position.enPassantSquare[n] & 15];
  return key ^ zobrist.movedHash;
}
}  // namespace

void PrefetchAfter(const Move& m) {
  // Only a move that will be made may report a piece without keys: a guess stays silent.
  const uint64_t* const* keysOf = pieceKeyTables.hashTableOf;
  if (!keysOf[position.board[m.from]] ||
      ((m.flags & (MoveCapture | MoveEnPassant)) == MoveCapture && !keysOf[position.board[m.to]]) ||
      ((m.flags & MovePromotion) && !keysOf[m.promotion]))
    return;
  uint8_t rights;
  PrefetchKey(KeyAfter(m, position.ply, rights));
}

void MakeMove(const Move& m) {
  const int n = position.ply, p = n + 1, s = position.sideToMove, o = 1 - s;
  const uint8_t piece = position.board[m.from];

  // The destination, the move and its text (re-used when the same move was made at this ply
  // before), and the new ply.
  position.lastToSquare = m.to;
  if (!(n < position.cachedPlies && SameMove(position.moveHistory[n], m))) {
    position.moveHistory[n] = m;
    if (searchMakesMoves) {
      // Formatting is a tenth of a search node's work; the entry counts as not cached instead.
      if (position.cachedPlies > n) position.cachedPlies = uint16_t(n);
    } else {
      MoveToText(m, position.moveText[n]);
      position.cachedPlies = uint16_t(p);
    }
  }
  position.ply = uint16_t(p);

  // The new key and rights come first, read from the board before it changes, so that the
  // child's table entry starts to load while the rest of the move is made.
  position.hashKey[p] = KeyAfter(m, n, position.castlingRights[p]);
  if (searchMakesMoves) PrefetchKey(position.hashKey[p]);

  // The ply of the last pawn move or capture, carried over unless this move is one.
  position.lastIrreversible[p] = ((piece & Pawn) || m.captured) ? uint16_t(p) : position.lastIrreversible[n];

  // The mover's table value: it leaves one square and reaches another.
  const int16_t* table = GetEvalTable(piece);
  position.positionalSum[s] = int16_t(position.positionalSum[s] + table[m.to] - table[m.from]);
  if (piece & King) position.kingSquare[s] = m.to;

  // A captured piece leaves the board, its list and its side's sums; en passant takes the pawn
  // behind the destination.
  if (m.flags & MoveEnPassant) {
    int q = pawnPushes[o][m.to].single;
    position.material[o] -= terms.pieceValue[position.board[q]];
    ToggleBits(position.board[q], q);
    position.board[q] = Empty;
    RemoveFromList(o, q);
    position.positionalSum[o] = int16_t(position.positionalSum[o] - terms.pawnEvalTable[o][q]);
  } else if (m.flags & MoveCapture) {
    uint8_t x = position.board[m.to];
    position.material[o] -= terms.pieceValue[x];
    ToggleBits(x, m.to);
    RemoveFromList(o, m.to);
    position.positionalSum[o] = int16_t(position.positionalSum[o] - (GetEvalTable(x)[m.to] + terms.exchangeBonus));
  }

  // Castling moves the rook as well and earns the castling incentive.
  if (m.flags & MoveCastleShort) {
    int r = s == White ? h1 : h8, t = s == White ? f1 : f8;
    MoveRook(s, r, t);
    position.positionalSum[s] = int16_t(position.positionalSum[s] + CastleBonus(true) - terms.rookEvalTable[s][r] +
                                        terms.rookEvalTable[s][t]);
  } else if (m.flags & MoveCastleLong) {
    int r = s == White ? a1 : a8, t = s == White ? d1 : d8;
    MoveRook(s, r, t);
    position.positionalSum[s] = int16_t(position.positionalSum[s] + CastleBonus(false) - terms.rookEvalTable[s][r] +
                                        terms.rookEvalTable[s][t]);
  }

  // A promotion: the pawn becomes the new piece, with its value and table.
  if (m.flags & MovePromotion) {
    uint8_t np = m.promotion;
    position.material[s] += terms.pieceValue[np] - terms.pieceValue[piece];
    position.board[m.from] = np;
    position.pieceList[s][position.pieceIndex[m.from]].piece = np;
    position.positionalSum[s] = int16_t(position.positionalSum[s] + GetEvalTable(np)[m.to] -
                                        terms.pawnEvalTable[s][m.to]);
  }

  // The piece moves on the board, in its list and in the bit sets.
  position.pieceBits[piece] ^= SquareBit(m.from);
  position.pieceBits[position.board[m.from]] ^= SquareBit(m.to);
  position.colourBits[s] ^= SquareBit(m.from) | SquareBit(m.to);
  position.board[m.to] = position.board[m.from];
  position.board[m.from] = Empty;
  position.pieceIndex[m.to] = position.pieceIndex[m.from];
  position.pieceList[s][position.pieceIndex[m.to]].square = m.to;
  position.pieceIndex[m.from] = 0;

  // A double push leaves the square it passed over open to en passant.
  position.enPassantSquare[p] = (m.flags & MoveDoublePush) ? pawnPushes[s][m.from].single : uint16_t(NoSquare);

  // The other side is to move.
  position.sideToMove = uint8_t(o);
}

void UnmakeMove() {
  const int n = --position.ply;
  const Move& m = position.moveHistory[n];
  position.lastToSquare = n == 0 ? 0 : position.moveHistory[n - 1].to;
  const int s = position.sideToMove = uint8_t(1 - position.sideToMove), o = 1 - s;

  // The piece goes back to its origin on the board, in its list and in the bit sets.
  int i = position.pieceIndex[m.to];
  position.pieceList[s][i].square = m.from;
  position.pieceIndex[m.from] = uint8_t(i);
  position.pieceIndex[m.to] = 0;
  position.board[m.from] = position.board[m.to];
  position.board[m.to] = Empty;
  uint8_t piece = position.board[m.from];
  if (piece & King) position.kingSquare[s] = m.from;
  position.pieceBits[piece] ^= SquareBit(m.from) | SquareBit(m.to);
  position.colourBits[s] ^= SquareBit(m.from) | SquareBit(m.to);

  // An undone promotion: the piece becomes a pawn again.
  if (m.flags & MovePromotion) {
    uint8_t pawn = uint8_t(s | Pawn);
    position.material[s] += terms.pieceValue[pawn] - terms.pieceValue[piece];
    position.board[m.from] = pawn;
    position.pieceBits[piece] ^= SquareBit(m.from);
    position.pieceBits[pawn] ^= SquareBit(m.from);
    position.pieceList[s][i].piece = pawn;
    position.positionalSum[s] = int16_t(position.positionalSum[s] -
                                        (GetEvalTable(piece)[m.to] - terms.pawnEvalTable[s][m.to]));
    piece = pawn;
  }

  // Castling: the rook goes back to its corner and the incentive comes off.
  if (m.flags & MoveCastleShort) {
    int r = s == White ? h1 : h8, t = s == White ? f1 : f8;
    MoveRook(s, t, r);
    position.positionalSum[s] = int16_t(position.positionalSum[s] -
                                        (CastleBonus(true) - terms.rookEvalTable[s][r] + terms.rookEvalTable[s][t]));
  } else if (m.flags & MoveCastleLong) {
    int r = s == White ? a1 : a8, t = s == White ? d1 : d8;
    MoveRook(s, t, r);
    position.positionalSum[s] = int16_t(position.positionalSum[s] -
                                        (CastleBonus(false) - terms.rookEvalTable[s][r] + terms.rookEvalTable[s][t]));
  }

  // A captured piece comes back, at the end of its list.
  if (m.flags & MoveEnPassant) {
    uint8_t x = m.captured;
    int q = pawnPushes[o][m.to].single;
    position.material[o] += terms.pieceValue[x];
    AppendToList(o, q, x);
    position.board[q] = x;
    ToggleBits(x, q);
    position.positionalSum[o] = int16_t(position.positionalSum[o] + terms.pawnEvalTable[o][q]);
  } else if (m.flags & MoveCapture) {
    uint8_t x = m.captured;
    position.board[m.to] = x;
    ToggleBits(x, m.to);
    position.material[o] += terms.pieceValue[x];
    AppendToList(o, m.to, x);
    position.positionalSum[o] = int16_t(position.positionalSum[o] + terms.exchangeBonus + GetEvalTable(x)[m.to]);
  }

  // The mover's table value, from its destination back to its origin.
  const int16_t* table = GetEvalTable(piece);
  position.positionalSum[s] = int16_t(position.positionalSum[s] - (table[m.to] - table[m.from]));
}
