// board/fen.cpp — positions from FEN text, the check that a position can be played from, snapshots.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "board/keys.h"

namespace {
uint8_t PieceFromLetter(char c) {
  const int colour = isupper(static_cast<unsigned char>(c)) ? White : Black;
  switch (tolower(static_cast<unsigned char>(c))) {
    case 'p': return uint8_t(Pawn | colour);
    case 'n': return uint8_t(Knight | colour);
    case 'b': return uint8_t(Bishop | colour);
    case 'r': return uint8_t(Rook | colour);
    case 'q': return uint8_t(Queen | colour);
    case 'k': return uint8_t(King | colour);
    default: return 0;
  }
}

const char* NextField(const char* p) {
  while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

bool ParsePlacement(const char* p, uint8_t placed[64]) {
  int rank = 8, file = 1;
  for (; *p && !isspace(static_cast<unsigned char>(*p)); p++) {
    if (*p == '/') {
      if (file != 9 || rank == 1) return false;
      rank--;
      file = 1;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
      if (file > 9) return false;
    } else {
      uint8_t piece = PieceFromLetter(*p);
      if (!piece || file > 8) return false;
      placed[(rank - 1) * 8 + file - 1] = piece;
      file++;
    }
  }
  return rank == 1 && file == 9;
}

// The en-passant square must lie behind a pawn that has just made a double step.
bool EnPassantFits(BoardContext& ctx, int square) {
  const int s = ctx.position.sideToMove, o = 1 - s;
  if (RankOf(square) != (s == White ? 6 : 3)) return false;
  const int pawn = square + (s == White ? -16 : 16), origin = square + (s == White ? 16 : -16);
  return ctx.position.board[pawn] == (o | Pawn) && ctx.position.board[square] == Empty &&
         ctx.position.board[origin] == Empty;
}

void XorCastlingKeys(BoardContext& ctx, uint8_t rights) {
  if (rights & CastleWhiteShort) ctx.position.hashKey[0] ^= zobrist.castlingHashTable[White][0];
  if (rights & CastleWhiteLong) ctx.position.hashKey[0] ^= zobrist.castlingHashTable[White][1];
  if (rights & CastleBlackShort) ctx.position.hashKey[0] ^= zobrist.castlingHashTable[Black][0];
  if (rights & CastleBlackLong) ctx.position.hashKey[0] ^= zobrist.castlingHashTable[Black][1];
}
}  // namespace

bool SetupFen(BoardContext& ctx, const char* fen) {
  while (isspace(static_cast<unsigned char>(*fen))) fen++;
  uint8_t placed[64] = {};
  if (!ParsePlacement(fen, placed)) return false;
  int counts[2] = {0, 0};
  for (uint8_t piece : placed)
    if (piece) counts[piece & 1]++;
  if (counts[White] > 16 || counts[Black] > 16) return false;

  const char* side = NextField(fen);
  if ((side[0] != 'w' && side[0] != 'b') || (side[1] && !isspace(static_cast<unsigned char>(side[1])))) return false;
  const char* castling = NextField(side);
  const char* passant = *castling ? NextField(castling) : castling;
  const char* halfmove = *passant ? NextField(passant) : passant;

  ClearBoard(ctx);
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++)
      if (uint8_t piece = placed[(rank - 1) * 8 + file - 1]) PlacePiece(ctx, piece, SquareOf(file, rank));
  if (side[0] == 'b') SetSideToMove(ctx, Black);

  // Castling rights, kept only where king and rook stand at home.
  uint8_t rights = 0;
  if (*castling && *castling != '-') {
    for (const char* c = castling; *c && !isspace(static_cast<unsigned char>(*c)); c++) {
      switch (*c) {
        case 'K':
          if (ctx.position.board[e1] == (White | King) && ctx.position.board[h1] == (White | Rook))
            rights |= CastleWhiteShort;
          break;
        case 'Q':
          if (ctx.position.board[e1] == (White | King) && ctx.position.board[a1] == (White | Rook))
            rights |= CastleWhiteLong;
          break;
        case 'k':
          if (ctx.position.board[e8] == (Black | King) && ctx.position.board[h8] == (Black | Rook))
            rights |= CastleBlackShort;
          break;
        case 'q':
          if (ctx.position.board[e8] == (Black | King) && ctx.position.board[a8] == (Black | Rook))
            rights |= CastleBlackLong;
          break;
        default: ClearBoard(ctx); return false;
      }
    }
  }
  ctx.position.castlingRights[0] = rights;
  XorCastlingKeys(ctx, rights);

  if (*passant && *passant != '-') {
    if (passant[0] < 'a' || passant[0] > 'h' || passant[1] < '1' || passant[1] > '8') {
      ClearBoard(ctx);
      return false;
    }
    const int square = SquareOf(passant[0] - 'a' + 1, passant[1] - '0');
    // A square no double step can have left is ignored rather than trusted.
    if (EnPassantFits(ctx, square)) {
      ctx.position.enPassantSquare[0] = uint16_t(square);
      ctx.position.hashKey[0] ^= zobrist.enPassantHashTable[FileOf(square)];
    }
  }
  if (*halfmove && isdigit(static_cast<unsigned char>(*halfmove))) {
    long clock = strtol(halfmove, nullptr, 10);
    ctx.position.setupHalfmoveClock = int(clock > 1000 ? 1000 : clock);
  }
  return true;
}

bool PositionIsPlayable(BoardContext& ctx, const char** reason) {
  int kings[2] = {0, 0};
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < ctx.position.pieceCount[c]; i++)
      if (ctx.position.pieceList[c][i].piece & King) kings[c]++;
  if (kings[White] != 1 || kings[Black] != 1) {
    *reason = "each side needs exactly one king";
    return false;
  }
  if (IsAttacked(ctx, ctx.position.kingSquare[1 - ctx.position.sideToMove], ctx.position.sideToMove)) {
    *reason = "the side not to move is in check";
    return false;
  }
  const uint8_t savedCount = ctx.checksAndPins.checkCount;
  const CheckInfo savedCheckers[2] = {ctx.checksAndPins.checkers[0], ctx.checksAndPins.checkers[1]};
  FindChecksAndPins(ctx);
  const bool tooManyCheckers = ctx.checksAndPins.checkCount > 2;
  ctx.checksAndPins.checkCount = savedCount;
  ctx.checksAndPins.checkers[0] = savedCheckers[0];
  ctx.checksAndPins.checkers[1] = savedCheckers[1];
  if (tooManyCheckers) {
    *reason = "more than two checking pieces";
    return false;
  }
  return true;
}

bool PieceCountsPossible(BoardContext& ctx, const char** reason) {
  for (int c = 0; c < 2; c++) {
    int perType[7] = {};
    for (int i = 0; i < ctx.position.pieceCount[c]; i++) {
      const uint8_t piece = ctx.position.pieceList[c][i].piece;
      const int rank = RankOf(ctx.position.pieceList[c][i].square);
      if ((piece & Pawn) && (rank == 1 || rank == 8)) {
        *reason = "pawn on the first or last rank";
        return false;
      }
      for (int t = 1; t < 7; t++)
        if (piece & (1 << t)) perType[t]++;
    }
    // Pieces beyond the initial set must have come from promoted pawns.
    static const int initial[7] = {0, 8, 2, 2, 2, 1, 1};
    int extra = 0;
    for (int t = 2; t < 6; t++)
      if (perType[t] > initial[t]) extra += perType[t] - initial[t];
    if (perType[1] + extra > 8) {
      *reason = "more pieces than promotions allow";
      return false;
    }
  }
  return true;
}

void SavePosition(BoardContext& ctx, PositionSnapshot& s) { s = ctx.position; }

void RestorePosition(BoardContext& ctx, const PositionSnapshot& s) { ctx.position = s; }
