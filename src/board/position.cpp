// board/position.cpp — the global position, setting it up, move-list blocks and a consistency check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"

uint8_t board[BoardSize];
uint8_t sideToMove = White;
PieceEntry pieceList[2][16];
uint8_t pieceCount[2];
uint8_t pieceIndex[BoardSize];
uint16_t kingSquare[2];
uint64_t pieceBits[128];
uint64_t colourBits[2];
int32_t material[2];
int16_t positionalSum[2];
uint16_t ply;
uint16_t cachedPlies;
uint16_t lastToSquare;
int setupHalfmoveClock;

uint8_t castlingRights[MaxPlies];
uint16_t enPassantSquare[MaxPlies];
uint64_t hashKey[MaxPlies];
uint16_t lastIrreversible[MaxPlies];
Move moveHistory[MaxPlies];
char moveText[MaxPlies][8];

uint16_t liveMoveLists;
uint16_t livePathMoves;

void ClearBoard() {
  for (int s = 0; s < BoardSize; s++) board[s] = OffBoard;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) board[SquareOf(file, rank)] = Empty;
  sideToMove = White;
  pieceCount[White] = pieceCount[Black] = 0;
  for (int s = 33; s <= 152; s++) pieceIndex[s] = 0;
  kingSquare[White] = kingSquare[Black] = 0;
  memset(pieceBits, 0, sizeof(pieceBits));
  colourBits[White] = colourBits[Black] = 0;
  cachedPlies = 0;
  ply = 0;
  enPassantSquare[0] = NoSquare;
  castlingRights[0] = 0;
  material[White] = material[Black] = 0;
  hashKey[0] = 0;
  lastIrreversible[0] = 0;
  setupHalfmoveClock = 0;
  ComputePositionalSums();
  ClearHistoryTable();
  lastToSquare = 0;
}

// No check that the square is free or that the list has room: callers keep within both.
void PlacePiece(uint8_t piece, int square) {
  board[square] = piece;
  int c = piece & 1;
  pieceBits[piece] |= SquareBit(square);
  colourBits[c] |= SquareBit(square);
  pieceIndex[square] = pieceCount[c];
  pieceList[c][pieceCount[c]] = {uint16_t(square), piece};
  pieceCount[c]++;
  if (piece & King) kingSquare[c] = uint16_t(square);
  material[c] += pieceValue[piece];
  if (const uint64_t* keys = GetHashTable(piece)) hashKey[ply] ^= keys[square];
}

void ComputePieceBits() {
  memset(pieceBits, 0, sizeof(pieceBits));
  colourBits[White] = colourBits[Black] = 0;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int square = SquareOf(file, rank);
      if (const uint8_t piece = board[square]) {
        pieceBits[piece] |= SquareBit(square);
        colourBits[piece & 1] |= SquareBit(square);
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
  castlingRights[ply] = 15;
  hashKey[ply] ^= castlingHashTable[White][0] ^ castlingHashTable[White][1] ^ castlingHashTable[Black][0] ^
                  castlingHashTable[Black][1];
}

void ResetAllocationCounters() {
  liveMoveLists = 0;
  livePathMoves = 0;
}

void SetSideToMove(int colour) {
  if (sideToMove == colour) return;
  hashKey[ply] ^= movedHash;
  sideToMove = uint8_t(colour);
  // An en-passant capture belongs to the side that was to move.
  if (enPassantSquare[ply] != NoSquare) {
    hashKey[ply] ^= enPassantHashTable[FileOf(enPassantSquare[ply])];
    enPassantSquare[ply] = NoSquare;
  }
}

void DropOldHistory() {
  // A position further back than the fifty-move rule's hundred plies, or before the last pawn move or
  // capture, can no longer be repeated, and the rule needs only the count of plies since then.
  constexpr int FiftyMovePlies = 100;
  const int now = ply;
  int drop = now - FiftyMovePlies;
  if (lastIrreversible[now] > drop) drop = lastIrreversible[now];
  if (drop <= 0) return;
  const int last = lastIrreversible[drop];
  const int clock = drop - last + (last == 0 ? setupHalfmoveClock : 0);
  for (int p = drop; p <= now; p++) {
    const int q = p - drop;
    castlingRights[q] = castlingRights[p];
    enPassantSquare[q] = enPassantSquare[p];
    hashKey[q] = hashKey[p];
    lastIrreversible[q] = uint16_t(lastIrreversible[p] > drop ? lastIrreversible[p] - drop : 0);
    moveHistory[q] = moveHistory[p];
    memcpy(moveText[q], moveText[p], sizeof(moveText[q]));
  }
  // The new first position counts the plies since the last pawn move or capture as a FEN's clock would.
  setupHalfmoveClock = clock > 1000 ? 1000 : clock;
  const int cached = cachedPlies < now ? cachedPlies : now;
  cachedPlies = uint16_t(cached > drop ? cached - drop : 0);
  ply = uint16_t(now - drop);
}

void GrantHomeCastlingRights() {
  struct Corner { int king, rook; uint8_t right; int colour, side; };
  static const Corner corners[4] = {{e1, h1, CastleWhiteShort, White, 0}, {e1, a1, CastleWhiteLong, White, 1},
                                    {e8, h8, CastleBlackShort, Black, 0}, {e8, a8, CastleBlackLong, Black, 1}};
  for (const Corner& c : corners) {
    if (board[c.king] == (King | c.colour) && board[c.rook] == (Rook | c.colour) &&
        !(castlingRights[ply] & c.right)) {
      castlingRights[ply] |= c.right;
      hashKey[ply] ^= castlingHashTable[c.colour][c.side];
    }
  }
}

// --- move-list blocks -------------------------------------------------------
// Generators write straight into a block of MaxMoves records; blocks are recycled through
// a free list, so the search allocates from the heap only while the pool grows.
namespace {
struct FreeBlock { FreeBlock* next; };
FreeBlock* freeBlocks = nullptr;
}  // namespace

void FatalOutOfMemory() {
  Say("ERROR: malloc van ptr mislukt\n");
  fflush(stdout);
  exit(0);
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
  liveMoveLists--;
}

// --- consistency check --------------------------------------------------------
uint64_t ComputeKeyFromScratch() {
  uint64_t key = 0;
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < pieceCount[c]; i++) {
      const uint64_t* keys = GetHashTable(pieceList[c][i].piece);
      if (keys) key ^= keys[pieceList[c][i].square];
    }
  uint8_t rights = castlingRights[ply];
  if (rights & CastleWhiteShort) key ^= castlingHashTable[White][0];
  if (rights & CastleWhiteLong) key ^= castlingHashTable[White][1];
  if (rights & CastleBlackShort) key ^= castlingHashTable[Black][0];
  if (rights & CastleBlackLong) key ^= castlingHashTable[Black][1];
  if (enPassantSquare[ply] != NoSquare) key ^= enPassantHashTable[FileOf(enPassantSquare[ply])];
  // The side key is present exactly when Black is to move.
  if (sideToMove == Black) key ^= movedHash;
  return key;
}

// Silent check of lists, indices, kings and material against the board.
bool PositionIsConsistent() {
  int32_t mat[2] = {0, 0};
  int seen = 0;
  for (int c = 0; c < 2; c++) {
    if (pieceCount[c] > 16) return false;
    for (int i = 0; i < pieceCount[c]; i++) {
      const PieceEntry& e = pieceList[c][i];
      if (board[e.square] != e.piece || pieceIndex[e.square] != i || (e.piece & 1) != c) return false;
      if ((e.piece & King) && kingSquare[c] != e.square) return false;
      mat[c] += pieceValue[e.piece];
    }
  }
  for (int s = 0; s < BoardSize; s++)
    if (board[s] != Empty && board[s] != OffBoard) seen++;
  const uint64_t keptBits[2] = {colourBits[Black], colourBits[White]};
  uint64_t keptPieces[128];
  memcpy(keptPieces, pieceBits, sizeof(keptPieces));
  ComputePieceBits();
  const bool bitsAgree = keptBits[0] == colourBits[Black] && keptBits[1] == colourBits[White] &&
                         memcmp(keptPieces, pieceBits, sizeof(keptPieces)) == 0;
  if (!bitsAgree) {  // leave the position as it was found
    memcpy(pieceBits, keptPieces, sizeof(keptPieces));
    colourBits[Black] = keptBits[0];
    colourBits[White] = keptBits[1];
    return false;
  }
  return seen == pieceCount[0] + pieceCount[1] && mat[0] == material[0] && mat[1] == material[1];
}
