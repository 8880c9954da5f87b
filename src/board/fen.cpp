// board/fen.cpp — positions from FEN text, the check that a position can be played from, snapshots.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "board/keys.h"

namespace {
// Uppercase is White: 'N' gives 4 | 1 = 5 and 'n' gives 4. A result of 0 means no piece letter.
// The cast is needed because the ctype functions are undefined for negative char values.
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

// At the end of the text this returns a pointer to the terminating zero, and calling it again
// stays there, so a missing field shows up as an empty one.
const char* NextField(const char* p) {
  while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

// Fills placed with a1 at index 0 and h8 at 63, though the text starts at rank 8. The file is the
// next one to fill, so 9 means the rank is full.
bool ParsePlacement(const char* p, uint8_t placed[64]) {
  int rank = 8, file = 1;
  for (; *p && !isspace(static_cast<unsigned char>(*p)); p++) {
    if (*p == '/') {
      if (file != 9 || rank == 1) return false;
      rank--;
      file = 1;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
      // Reaching 9 is allowed, passing it is not: after "7" the file is 8, and a following "2"
      // would make it 10.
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

// The home-rank square of the colour's rook a castling letter names: K and Q the outermost rook on
// that side of the king, a file letter (X-FEN or Shredder) the rook on that file. 0 when there is none.
int CastlingRookSquare(const Position& pos, int colour, char letter, int kingSquare) {
  const int rank = colour == White ? 1 : 8, kingFile = FileOf(kingSquare);
  const uint8_t rook = uint8_t(Rook | colour);
  const char lower = char(tolower(static_cast<unsigned char>(letter)));
  if (lower == 'k' || lower == 'q') {
    const int step = lower == 'k' ? -1 : 1;
    for (int file = lower == 'k' ? 8 : 1; file != kingFile; file += step)
      if (pos.board[SquareOf(file, rank)] == rook) return SquareOf(file, rank);
    return 0;
  }
  const int file = lower - 'a' + 1;
  return file != kingFile && pos.board[SquareOf(file, rank)] == rook ? SquareOf(file, rank) : 0;
}

// Standard chess: KQkq, each kept only where king and rook stand at home (e1 and h1, say); another
// letter makes the field malformed.
bool ReadStandardCastlingField(BoardContext& ctx, const char* field, uint8_t& rights) {
  for (const char* c = field; *c && !isspace(static_cast<unsigned char>(*c)); c++) {
    const char* const letters = "KQkq";
    const char* at = strchr(letters, *c);
    if (!at || !*c) return false;
    const int right = int(at - letters), colour = right < 2 ? White : Black;
    const CastlingRule& rule = ctx.position.castlingRules[right];
    if (ctx.position.board[rule.kingFrom] == (King | colour) && ctx.position.board[rule.rookFrom] == (Rook | colour))
      rights |= uint8_t(1 << right);
  }
  return true;
}

// Reads the castling field into rights and rules. Chess960 takes KQkq for the outermost rooks and
// file letters (X-FEN, Shredder) for any rook, and refuses a right no king and rook on the home rank
// can carry; standard chess reads the field as it always has.
bool ReadCastlingField(BoardContext& ctx, const char* field, uint8_t& rights) {
  rights = 0;
  if (!*field || *field == '-') return true;
  if (!ctx.chess960) return ReadStandardCastlingField(ctx, field, rights);
  for (const char* c = field; *c && !isspace(static_cast<unsigned char>(*c)); c++) {
    const char lower = char(tolower(static_cast<unsigned char>(*c)));
    if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h')) return false;
    const int colour = isupper(static_cast<unsigned char>(*c)) ? White : Black;
    const int king = ctx.position.kingSquare[colour];
    if (ctx.position.pieceBits[King | colour] != SquareBit(king) || RankOf(king) != (colour == White ? 1 : 8))
      return false;
    const int rook = CastlingRookSquare(ctx.position, colour, *c, king);
    if (!rook) return false;
    const int right = CastlingRuleIndex(colour, FileOf(rook) < FileOf(king));
    // Two letters for one right (KH, say) must name the same rook.
    if ((rights & (1 << right)) && ctx.position.castlingRules[right].rookFrom != rook) return false;
    SetCastlingRule(ctx.position, right, king, rook);
    rights |= uint8_t(1 << right);
  }
  return true;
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

  // Castling rights: each must have its king and rook on the home rank.
  uint8_t rights = 0;
  if (!ReadCastlingField(ctx, castling, rights)) {
    ClearBoard(ctx);
    return false;
  }
  ctx.position.castlingRights[0] = rights;
  for (int right = 0; right < 4; right++)
    if (rights & (1 << right)) ctx.position.hashKey[0] ^= CastlingKey(right);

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
