// board/position.cpp — the game's board context, setting it up, move-list blocks and a consistency check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "board/keys.h"

BoardContext gameBoard;
KeyPrefetch keyPrefetch;
void (*boardClearedHook)();

const int16_t* BadEvalTable(uint8_t code) {
  Say("ERROR: wrong piece %d in GetEvalTable\n", code);
  static const int16_t zeroTable[SquareCount] = {};
  return zeroTable;
}

void ClearBoard() {
  for (int s = 0; s < BoardSize; s++) position.board[s] = OffBoard;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) position.board[SquareOf(file, rank)] = Empty;
  position.sideToMove = White;
  position.pieceCount[White] = position.pieceCount[Black] = 0;
  for (int s = 33; s <= 152; s++) position.pieceIndex[s] = 0;
  position.kingSquare[White] = position.kingSquare[Black] = 0;
  memset(position.pieceBits, 0, sizeof(position.pieceBits));
  position.colourBits[White] = position.colourBits[Black] = 0;
  position.cachedPlies = 0;
  position.ply = 0;
  position.enPassantSquare[0] = NoSquare;
  position.castlingRights[0] = 0;
  position.material[White] = position.material[Black] = 0;
  position.hashKey[0] = 0;
  position.lastIrreversible[0] = 0;
  position.setupHalfmoveClock = 0;
  position.positionalSum[White] = position.positionalSum[Black] = 0;
  if (boardClearedHook) boardClearedHook();
  position.lastToSquare = 0;
}

// No check that the square is free or that the list has room: callers keep within both.
void PlacePiece(uint8_t piece, int square) {
  position.board[square] = piece;
  int c = piece & 1;
  position.pieceBits[piece] |= SquareBit(square);
  position.colourBits[c] |= SquareBit(square);
  position.pieceIndex[square] = position.pieceCount[c];
  position.pieceList[c][position.pieceCount[c]] = {uint16_t(square), piece};
  position.pieceCount[c]++;
  if (piece & King) position.kingSquare[c] = uint16_t(square);
  position.material[c] += terms.pieceValue[piece];
  if (const uint64_t* squareKeys = GetHashTable(piece)) position.hashKey[position.ply] ^= squareKeys[square];
}

void ComputePieceBits() {
  memset(position.pieceBits, 0, sizeof(position.pieceBits));
  position.colourBits[White] = position.colourBits[Black] = 0;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int square = SquareOf(file, rank);
      if (const uint8_t piece = position.board[square]) {
        position.pieceBits[piece] |= SquareBit(square);
        position.colourBits[piece & 1] |= SquareBit(square);
      }
    }
}

void InitBoard() {
  static const uint8_t backRank[8] = {Knight, Knight, Bishop, Bishop, Rook, Rook, Queen, King};
  static const int backFile[8] = {2, 7, 3, 6, 1, 8, 4, 5};
  for (int colour : {White, Black}) {
    int homeRank = colour == White ? 1 : 8, pawnRank = colour == White ? 2 : 7;
    for (int i = 0; i < 8; i++) PlacePiece(uint8_t(backRank[i] | colour), SquareOf(backFile[i], homeRank));
    for (int file = 1; file <= 8; file++) PlacePiece(uint8_t(Pawn | colour), SquareOf(file, pawnRank));
  }
  position.castlingRights[position.ply] = 15;
  position.hashKey[position.ply] ^= zobrist.castlingHashTable[White][0] ^ zobrist.castlingHashTable[White][1] ^
                                    zobrist.castlingHashTable[Black][0] ^ zobrist.castlingHashTable[Black][1];
}

void ResetAllocationCounters() {
  moveCounters.liveMoveLists = 0;
  moveCounters.livePathMoves = 0;
}

void SetSideToMove(int colour) {
  if (position.sideToMove == colour) return;
  position.hashKey[position.ply] ^= zobrist.movedHash;
  position.sideToMove = uint8_t(colour);
  // An en-passant capture belongs to the side that was to move.
  if (position.enPassantSquare[position.ply] != NoSquare) {
    position.hashKey[position.ply] ^= zobrist.enPassantHashTable[FileOf(position.enPassantSquare[position.ply])];
    position.enPassantSquare[position.ply] = NoSquare;
  }
}

void DropOldHistory() {
  // A position further back than the fifty-move rule's hundred plies, or before the last pawn move or
  // capture, can no longer be repeated, and the rule needs only the count of plies since then.
  constexpr int FiftyMovePlies = 100;
  const int now = position.ply;
  int drop = now - FiftyMovePlies;
  if (position.lastIrreversible[now] > drop) drop = position.lastIrreversible[now];
  if (drop <= 0) return;
  const int last = position.lastIrreversible[drop];
  const int clock = drop - last + (last == 0 ? position.setupHalfmoveClock : 0);
  for (int p = drop; p <= now; p++) {
    const int q = p - drop;
    position.castlingRights[q] = position.castlingRights[p];
    position.enPassantSquare[q] = position.enPassantSquare[p];
    position.hashKey[q] = position.hashKey[p];
    position.lastIrreversible[q] = uint16_t(position.lastIrreversible[p] > drop ? position.lastIrreversible[p] - drop
                                                                                : 0);
    position.moveHistory[q] = position.moveHistory[p];
    memcpy(position.moveText[q], position.moveText[p], sizeof(position.moveText[q]));
  }
  // The new first position counts the plies since the last pawn move or capture as a FEN's clock would.
  position.setupHalfmoveClock = clock > 1000 ? 1000 : clock;
  const int cached = position.cachedPlies < now ? position.cachedPlies : now;
  position.cachedPlies = uint16_t(cached > drop ? cached - drop : 0);
  position.ply = uint16_t(now - drop);
}

void GrantHomeCastlingRights() {
  struct Corner {
    int king, rook;
    uint8_t right;
    int colour, side;
  };
  static const Corner corners[4] = {{e1, h1, CastleWhiteShort, White, 0},
                                    {e1, a1, CastleWhiteLong, White, 1},
                                    {e8, h8, CastleBlackShort, Black, 0},
                                    {e8, a8, CastleBlackLong, Black, 1}};
  for (const Corner& c : corners) {
    if (position.board[c.king] == (King | c.colour) && position.board[c.rook] == (Rook | c.colour) &&
        !(position.castlingRights[position.ply] & c.right)) {
      position.castlingRights[position.ply] |= c.right;
      position.hashKey[position.ply] ^= zobrist.castlingHashTable[c.colour][c.side];
    }
  }
}

// --- move-list blocks -------------------------------------------------------
// Generators write straight into a block of MaxMoves records; blocks are recycled through
// a free list, so the search allocates from the heap only while the pool grows.
namespace {
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* freeBlocks = nullptr;
}  // namespace

// Nothing can go on without the memory: the line says why, and the exit status tells a failure.
void FatalOutOfMemory() {
  Say("ERROR: malloc van ptr mislukt\n");
  fflush(stdout);
  exit(1);
}

Move* AllocateMoveBlock() {
  if (freeBlocks) {
    FreeBlock* block = freeBlocks;
    freeBlocks = block->next;
    return reinterpret_cast<Move*>(block);
  }
  void* block = malloc(sizeof(Move) * MaxMoves);
  if (!block) FatalOutOfMemory();
  return static_cast<Move*>(block);
}

void ReturnMoveBlock(Move* block) {
  FreeBlock* free = reinterpret_cast<FreeBlock*>(block);
  free->next = freeBlocks;
  freeBlocks = free;
}

void ReleaseMoveList(Move* list) {
  ReturnMoveBlock(list);
  moveCounters.liveMoveLists--;
}

// --- consistency check --------------------------------------------------------
uint64_t ComputeKeyFromScratch() {
  uint64_t key = 0;
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < position.pieceCount[c]; i++) {
      const uint64_t* squareKeys = GetHashTable(position.pieceList[c][i].piece);
      if (squareKeys) key ^= squareKeys[position.pieceList[c][i].square];
    }
  uint8_t rights = position.castlingRights[position.ply];
  if (rights & CastleWhiteShort) key ^= zobrist.castlingHashTable[White][0];
  if (rights & CastleWhiteLong) key ^= zobrist.castlingHashTable[White][1];
  if (rights & CastleBlackShort) key ^= zobrist.castlingHashTable[Black][0];
  if (rights & CastleBlackLong) key ^= zobrist.castlingHashTable[Black][1];
  if (position.enPassantSquare[position.ply] != NoSquare)
    key ^= zobrist.enPassantHashTable[FileOf(position.enPassantSquare[position.ply])];
  // The side key is present exactly when Black is to move.
  if (position.sideToMove == Black) key ^= zobrist.movedHash;
  return key;
}

// Silent check of lists, indices, kings and material against the board.
bool PositionIsConsistent() {
  int32_t mat[2] = {0, 0};
  int seen = 0;
  for (int c = 0; c < 2; c++) {
    if (position.pieceCount[c] > 16) return false;
    for (int i = 0; i < position.pieceCount[c]; i++) {
      const PieceEntry& e = position.pieceList[c][i];
      if (position.board[e.square] != e.piece || position.pieceIndex[e.square] != i || (e.piece & 1) != c) return false;
      if ((e.piece & King) && position.kingSquare[c] != e.square) return false;
      mat[c] += terms.pieceValue[e.piece];
    }
  }
  for (int s = 0; s < BoardSize; s++)
    if (position.board[s] != Empty && position.board[s] != OffBoard) seen++;
  const uint64_t keptBits[2] = {position.colourBits[Black], position.colourBits[White]};
  uint64_t keptPieces[128];
  memcpy(keptPieces, position.pieceBits, sizeof(keptPieces));
  ComputePieceBits();
  const bool bitsAgree = keptBits[0] == position.colourBits[Black] && keptBits[1] == position.colourBits[White] &&
                         memcmp(keptPieces, position.pieceBits, sizeof(keptPieces)) == 0;
  if (!bitsAgree) {  // leave the position as it was found
    memcpy(position.pieceBits, keptPieces, sizeof(keptPieces));
    position.colourBits[Black] = keptBits[0];
    position.colourBits[White] = keptBits[1];
    return false;
  }
  return seen == position.pieceCount[0] + position.pieceCount[1] && mat[0] == position.material[0] &&
         mat[1] == position.material[1];
}
