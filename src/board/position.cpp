// board/position.cpp — setting up a board context, its move-list blocks, and a consistency check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "board/keys.h"

// Sets up a position, rebuilds parts of it, checks it, and keeps its per-ply history short.
// ClearBoard comes first, because PlacePiece only adds to what is there: it appends to the piece
// lists and adds to bitboards, material and the hash key of the current ply. InitBoard builds the
// starting position on these two, while SetSideToMove and GrantHomeCastlingRights change the state
// and its key together. SetCastlingRule derives the square sets that CastleFitsBoard later tests a
// castling move against. ComputeKeyFromScratch and PositionIsConsistent recompute from the lists
// and the board what the other methods maintain step by step. The constructor here fills a table
// for all 256 piece codes, picking the colour's half by the low bit and leaving null where a code
// has no table type.
IncrementalTerms::IncrementalTerms() {
  const int16_t(*const byType[6])[SquareCount] = {pawnEvalTable, knightEvalTable, bishopEvalTable,
                                                  rookEvalTable, queenEvalTable,  kingEvalTable};
  for (int code = 0; code < 256; code++) {
    const int type = TableTypeOf(code);
    evalTableOf[code] = type < 0 ? nullptr : byType[type][code & 1];
  }
}

// The zero table is static, so the returned pointer stays valid, and a caller that indexes it by
// square simply adds nothing to its score.
const int16_t* BadEvalTable(uint8_t code) {
  Say("ERROR: wrong piece %d in GetEvalTable\n", code);
  static const int16_t zeroTable[SquareCount] = {};
  return zeroTable;
}

void ClearBoard(BoardContext& ctx) {
  // Everything starts as OffBoard and only the 64 real squares are then opened, which leaves a
  // border that tells a step over the edge from an empty square.
  for (int s = 0; s < BoardSize; s++) ctx.position.board[s] = OffBoard;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) ctx.position.board[SquareOf(file, rank)] = Empty;
  ctx.position.sideToMove = White;
  ctx.position.pieceCount[White] = ctx.position.pieceCount[Black] = 0;
  // A square is 16 * (rank + 1) + file, so a1 is 33 and h8 is 152: the loop spans the whole board,
  // and the border squares in between do no harm.
  for (int s = 33; s <= 152; s++) ctx.position.pieceIndex[s] = 0;
  ctx.position.kingSquare[White] = ctx.position.kingSquare[Black] = 0;
  memset(ctx.position.pieceBits, 0, sizeof(ctx.position.pieceBits));
  ctx.position.colourBits[White] = ctx.position.colourBits[Black] = 0;
  ctx.position.cachedPlies = 0;
  ctx.position.ply = 0;
  ctx.position.enPassantSquare[0] = NoSquare;
  ctx.position.castlingRights[0] = 0;
  SetStandardCastlingRules(ctx.position);
  ctx.position.material[White] = ctx.position.material[Black] = 0;
  // A zero key fits this state: no pieces, no rights, no en-passant square, and White to move, for
  // whom no side key is mixed in.
  ctx.position.hashKey[0] = 0;
  ctx.position.lastIrreversible[0] = 0;
  ctx.position.setupHalfmoveClock = 0;
  ctx.position.positionalSum[White] = ctx.position.positionalSum[Black] = 0;
  if (ctx.afterCleared) ctx.afterCleared(ctx);
  ctx.position.lastToSquare = 0;
}

// No check that the square is free or that the list has room: callers keep within both.
void PlacePiece(BoardContext& ctx, uint8_t piece, int square) {
  ctx.position.board[square] = piece;
  int c = piece & 1;
  ctx.position.pieceBits[piece] |= SquareBit(square);
  ctx.position.colourBits[c] |= SquareBit(square);
  // The index is taken before the count goes up, so it names the slot filled on the next line.
  // PositionIsConsistent relies on this link between pieceIndex and pieceList holding both ways.
  ctx.position.pieceIndex[square] = ctx.position.pieceCount[c];
  ctx.position.pieceList[c][ctx.position.pieceCount[c]] = {uint16_t(square), piece};
  ctx.position.pieceCount[c]++;
  if (piece & King) ctx.position.kingSquare[c] = uint16_t(square);
  ctx.position.material[c] += ctx.terms.pieceValue[piece];
  if (const uint64_t* squareKeys = GetHashTable(piece)) ctx.position.hashKey[ctx.position.ply] ^= squareKeys[square];
}

// Rebuilds the bitboards from the board array alone, so it can serve as an independent check on
// the incrementally kept ones. The lists, counts and king squares are not touched.
void ComputePieceBits(BoardContext& ctx) {
  memset(ctx.position.pieceBits, 0, sizeof(ctx.position.pieceBits));
  ctx.position.colourBits[White] = ctx.position.colourBits[Black] = 0;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int square = SquareOf(file, rank);
      if (const uint8_t piece = ctx.position.board[square]) {
        ctx.position.pieceBits[piece] |= SquareBit(square);
        ctx.position.colourBits[piece & 1] |= SquareBit(square);
      }
    }
}

// Expects a cleared board: the pieces are appended to the lists, and the four castling keys are
// XORed in on the assumption that no right was held before. The two arrays run in parallel, so the
// lists hold knights, bishops, rooks, queen and king ahead of the pawns.
void InitBoard(BoardContext& ctx) {
  static const uint8_t backRank[8] = {Knight, Knight, Bishop, Bishop, Rook, Rook, Queen, King};
  static const int backFile[8] = {2, 7, 3, 6, 1, 8, 4, 5};
  for (int colour : {White, Black}) {
    int homeRank = colour == White ? 1 : 8, pawnRank = colour == White ? 2 : 7;
    for (int i = 0; i < 8; i++) PlacePiece(ctx, uint8_t(backRank[i] | colour), SquareOf(backFile[i], homeRank));
    for (int file = 1; file <= 8; file++) PlacePiece(ctx, uint8_t(Pawn | colour), SquareOf(file, pawnRank));
  }
  ctx.position.castlingRights[ctx.position.ply] = 15;
  ctx.position.hashKey[ctx.position.ply] ^= zobrist.castlingHashTable[White][0] ^ zobrist.castlingHashTable[White][1] ^
                                            zobrist.castlingHashTable[Black][0] ^ zobrist.castlingHashTable[Black][1];
}

void SetSideToMove(BoardContext& ctx, int colour) {
  // Without this return a call for the side already to move would toggle the side key and leave
  // the hash key wrong.
  if (ctx.position.sideToMove == colour) return;
  ctx.position.hashKey[ctx.position.ply] ^= zobrist.movedHash;
  ctx.position.sideToMove = uint8_t(colour);
  // An en-passant capture belongs to the side that was to move.
  if (ctx.position.enPassantSquare[ctx.position.ply] != NoSquare) {
    // The key must go out while the square is still known, since its file selects the key.
    ctx.position.hashKey[ctx.position.ply] ^=
        zobrist.enPassantHashTable[FileOf(ctx.position.enPassantSquare[ctx.position.ply])];
    ctx.position.enPassantSquare[ctx.position.ply] = NoSquare;
  }
}

void DropOldHistory(BoardContext& ctx) {
  // A position further back than the fifty-move rule's hundred plies, or before the last pawn move or
  // capture, can no longer be repeated, and the rule needs only the count of plies since then.
  constexpr int FiftyMovePlies = 100;
  const int now = ctx.position.ply;
  int drop = now - FiftyMovePlies;
  // The later of the two limits wins. At ply 250 with the last irreversible ply at 120, drop stays
  // 150; with it at 180, drop becomes 180.
  if (ctx.position.lastIrreversible[now] > drop) drop = ctx.position.lastIrreversible[now];
  if (drop <= 0) return;
  const int last = ctx.position.lastIrreversible[drop];
  // Plies already on the clock at the new first position. With drop 150 and last 120 this gives
  // 30. When last is 0 the run reaches back to the setup, so the clock the setup brought along is
  // added.
  const int clock = drop - last + (last == 0 ? ctx.position.setupHalfmoveClock : 0);
  // Copying upwards is safe although the ranges may overlap: drop is positive, so each slot is
  // read before it is overwritten.
  for (int p = drop; p <= now; p++) {
    const int q = p - drop;
    ctx.position.castlingRights[q] = ctx.position.castlingRights[p];
    ctx.position.enPassantSquare[q] = ctx.position.enPassantSquare[p];
    ctx.position.hashKey[q] = ctx.position.hashKey[p];
    // An irreversible ply at or before drop becomes 0, the new start, and setupHalfmoveClock
    // carries the remainder. In the example ply 250 becomes 100, and 100 - 0 + 30 is still the 130
    // plies that 250 - 120 gave.
    ctx.position.lastIrreversible[q] = uint16_t(
        ctx.position.lastIrreversible[p] > drop ? ctx.position.lastIrreversible[p] - drop : 0);
    ctx.position.moveHistory[q] = ctx.position.moveHistory[p];
    memcpy(ctx.position.moveText[q], ctx.position.moveText[p], sizeof(ctx.position.moveText[q]));
  }
  // The new first position counts the plies since the last pawn move or capture as a FEN's clock would.
  ctx.position.setupHalfmoveClock = clock > 1000 ? 1000 : clock;
  // The count is first limited to the current ply, then shifted like the rest. With now 250 and
  // drop 150, 240 becomes 90 and 120 becomes 0.
  const int cached = ctx.position.cachedPlies < now ? ctx.position.cachedPlies : now;
  ctx.position.cachedPlies = uint16_t(cached > drop ? cached - drop : 0);
  ctx.position.ply = uint16_t(now - drop);
}

namespace {
// The squares from one square to another on a rank, both included.
uint64_t RankSpan(int from, int to) {
  // Both squares must share a rank, as the walk moves one file at a time until it meets the
  // target. The end test follows the OR, so equal squares give a single bit.
  uint64_t bits = 0;
  const int step = to >= from ? 1 : -1;
  for (int q = from;; q += step) {
    bits |= SquareBit(q);
    if (q == to) break;
  }
  return bits;
}

struct StandardCorner {
  int king, rook;
};
// By right: White short and long, Black short and long.
constexpr StandardCorner standardCorners[4] = {{e1, h1}, {e1, a1}, {e8, h8}, {e8, a8}};
}  // namespace

// Rights are numbered 0 to 3, with odd numbers for the long side. The loss table is rebuilt from
// all four rules, so the other three must already hold valid squares.
void SetCastlingRule(Position& pos, int right, int kingFrom, int rookFrom) {
  const bool longSide = right & 1;
  const int rank = RankOf(kingFrom);
  CastlingRule& rule = pos.castlingRules[right];
  rule.kingFrom = uint16_t(kingFrom);
  rule.rookFrom = uint16_t(rookFrom);
  rule.kingTo = uint16_t(SquareOf(longSide ? 3 : 7, rank));
  rule.rookTo = uint16_t(SquareOf(longSide ? 4 : 6, rank));
  const uint64_t own = SquareBit(kingFrom) | SquareBit(rookFrom);
  // King and rook do not block each other, so their own squares are taken out. For e1 and a1 the
  // spans c1-e1 and a1-d1 leave b1, c1 and d1; kingPath below holds only c1 and d1, because the
  // king never crosses b1.
  rule.mustBeEmpty = (RankSpan(kingFrom, rule.kingTo) | RankSpan(rookFrom, rule.rookTo)) & ~own;
  // The king's own square is known safe when castling is looked at (no check); its destination is
  // tested even when the king stays, as the rook leaving may open a line onto it.
  rule.kingPath = (RankSpan(kingFrom, rule.kingTo) & ~SquareBit(kingFrom)) | SquareBit(rule.kingTo);
  for (int q = 0; q < SquareCount; q++) pos.castlingLoss[q] = 0;
  // The bits are ORed because rights can share a square: with the standard corners e1 gets 3, h1
  // gets 1 and a1 gets 2.
  for (int r = 0; r < 4; r++) {
    pos.castlingLoss[pos.castlingRules[r].kingFrom] |= uint8_t(1 << r);
    pos.castlingLoss[pos.castlingRules[r].rookFrom] |= uint8_t(1 << r);
  }
}

void SetStandardCastlingRules(Position& pos) {
  // Every rule must be whole before the loss table is built from all four.
  for (int r = 0; r < 4; r++)
    pos.castlingRules[r] = {uint16_t(standardCorners[r].king), 0, uint16_t(standardCorners[r].rook), 0, 0, 0};
  for (int r = 0; r < 4; r++) SetCastlingRule(pos, r, standardCorners[r].king, standardCorners[r].rook);
}

// Tests the right, the turn, the pieces and the empty squares, but not attacks; CastlingFits in
// move_legality.cpp adds those. Any origin off rank 1 counts as Black's, and a wrong guess then
// fails the comparison with the rule's king square.
bool CastleFitsBoard(const Position& pos, const Move& m) {
  const int colour = RankOf(m.from) == 1 ? White : Black;
  const int right = CastlingRuleIndex(colour, (m.flags & MoveCastleLong) != 0);
  const CastlingRule& rule = pos.castlingRules[right];
  return (pos.castlingRights[pos.ply] & (1 << right)) && colour == pos.sideToMove && m.from == rule.kingFrom &&
         m.to == rule.kingTo && pos.board[rule.kingFrom] == (King | colour) &&
         pos.board[rule.rookFrom] == (Rook | colour) &&
         !((pos.colourBits[White] | pos.colourBits[Black]) & rule.mustBeEmpty);
}

void GrantHomeCastlingRights(BoardContext& ctx) {
  for (int r = 0; r < 4; r++) {
    const int colour = r < 2 ? White : Black;
    const StandardCorner& c = standardCorners[r];
    // A right already held is skipped for two reasons: its rule may name other squares and must
    // stay, and a second XOR would take its key out again.
    if (ctx.position.board[c.king] == (King | colour) && ctx.position.board[c.rook] == (Rook | colour) &&
        !(ctx.position.castlingRights[ctx.position.ply] & (1 << r))) {
      SetCastlingRule(ctx.position, r, c.king, c.rook);
      ctx.position.castlingRights[ctx.position.ply] |= uint8_t(1 << r);
      ctx.position.hashKey[ctx.position.ply] ^= CastlingKey(r);
    }
  }
}

// --- failures ---------------------------------------------------------------
// Nothing can go on without the memory: the line says why, and the exit status tells a failure.
void FatalOutOfMemory() {
  Say("ERROR: malloc van ptr mislukt\n");
  fflush(stdout);
  exit(1);
}

// --- consistency check --------------------------------------------------------
uint64_t ComputeKeyFromScratch(BoardContext& ctx) {
  // Works from the piece lists, not the board, so the result is only as good as those lists. It
  // should equal hashKey at the current ply; PositionIsConsistent does not compare the keys
  // itself.
  uint64_t key = 0;
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < ctx.position.pieceCount[c]; i++) {
      const uint64_t* squareKeys = GetHashTable(ctx.position.pieceList[c][i].piece);
      if (squareKeys) key ^= squareKeys[ctx.position.pieceList[c][i].square];
    }
  uint8_t rights = ctx.position.castlingRights[ctx.position.ply];
  if (rights & CastleWhiteShort) key ^= zobrist.castlingHashTable[White][0];
  if (rights & CastleWhiteLong) key ^= zobrist.castlingHashTable[White][1];
  if (rights & CastleBlackShort) key ^= zobrist.castlingHashTable[Black][0];
  if (rights & CastleBlackLong) key ^= zobrist.castlingHashTable[Black][1];
  if (ctx.position.enPassantSquare[ctx.position.ply] != NoSquare)
    key ^= zobrist.enPassantHashTable[FileOf(ctx.position.enPassantSquare[ctx.position.ply])];
  // The side key is present exactly when Black is to move.
  if (ctx.position.sideToMove == Black) key ^= zobrist.movedHash;
  return key;
}

// Silent check of lists, indices, kings and material against the board.
bool PositionIsConsistent(BoardContext& ctx) {
  int32_t mat[2] = {0, 0};
  int seen = 0;
  for (int c = 0; c < 2; c++) {
    if (ctx.position.pieceCount[c] > 16) return false;
    for (int i = 0; i < ctx.position.pieceCount[c]; i++) {
      const PieceEntry& e = ctx.position.pieceList[c][i];
      // The index test also catches a square listed twice, since pieceIndex can match only one of
      // the two slots.
      if (ctx.position.board[e.square] != e.piece || ctx.position.pieceIndex[e.square] != i || (e.piece & 1) != c)
        return false;
      if ((e.piece & King) && ctx.position.kingSquare[c] != e.square) return false;
      mat[c] += ctx.terms.pieceValue[e.piece];
    }
  }
  // The list entries are known by now to be distinct and to match the board, so an equal total
  // proves that no piece on the board is missing from the lists.
  for (int s = 0; s < BoardSize; s++)
    if (ctx.position.board[s] != Empty && ctx.position.board[s] != OffBoard) seen++;
  // ComputePieceBits overwrites the bitboards in place, so the kept values are saved first. Black
  // comes first in this array, and the comparison and the restore below use the same order.
  const uint64_t keptBits[2] = {ctx.position.colourBits[Black], ctx.position.colourBits[White]};
  uint64_t keptPieces[128];
  memcpy(keptPieces, ctx.position.pieceBits, sizeof(keptPieces));
  ComputePieceBits(ctx);
  const bool bitsAgree = keptBits[0] == ctx.position.colourBits[Black] &&
                         keptBits[1] == ctx.position.colourBits[White] &&
                         memcmp(keptPieces, ctx.position.pieceBits, sizeof(keptPieces)) == 0;
  if (!bitsAgree) {  // leave the position as it was found
    memcpy(ctx.position.pieceBits, keptPieces, sizeof(keptPieces));
    ctx.position.colourBits[Black] = keptBits[0];
    ctx.position.colourBits[White] = keptBits[1];
    return false;
  }
  return seen == ctx.position.pieceCount[0] + ctx.position.pieceCount[1] && mat[0] == ctx.position.material[0] &&
         mat[1] == ctx.position.material[1];
}
