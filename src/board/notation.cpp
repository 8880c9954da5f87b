// board/notation.cpp — the engine's 7-character move text and the coordinate form of moves, both ways.
#include <cstring>
#include "board/notation.h"

namespace {
char PromotionLetter(uint8_t promotion) {
  if (promotion & Queen) return 'q';
  if (promotion & Rook) return 'r';
  if (promotion & Bishop) return 'b';
  if (promotion & Knight) return 'n';
  return ' ';
}
}  // namespace

// The position must still show the move unmade: the piece is read from the origin square,
// and the capture mark and castling form depend on whose turn it is.
void FormatMoveText(const Position& pos, const Move& m, const MoveTextView& view, char* text) {
  if (m.flags & (MoveCastleShort | MoveCastleLong)) {
    bool shortSide = m.flags & MoveCastleShort;
    const char* fixed;
    if (view.engineSide == pos.sideToMove)
      fixed = shortSide ? "  0-0  " : " 0-0-0 ";
    else if (view.engineSide == Black)
      fixed = shortSide ? " e1-g1 " : " e1-c1 ";
    else
      fixed = shortSide ? " e8-g8 " : " e8-c8 ";
    memcpy(text, fixed, 8);
    return;
  }
  uint8_t piece = pos.board[m.from];
  text[0] = (piece & Pawn) ? ' ' : pieceChar[piece | 1];
  text[1] = char((m.from & 15) + 96);
  text[2] = char('0' + (m.from >> 4) - 1);
  text[3] = m.captured ? ((view.engineSide == pos.sideToMove && !view.forced) ? 'x' : '-') : '-';
  text[4] = char((m.to & 15) + 96);
  text[5] = char('0' + (m.to >> 4) - 1);
  // The promotion column names the piece, so that under-promotions reach the GUI intact.
  text[6] = m.promotion ? PromotionLetter(m.promotion) : ' ';
  text[7] = 0;
}

void MoveToText(const BoardContext& ctx, const Move& m, char* text) {
  const MoveTextSides& sides = ctx.textSides;
  const MoveTextView view{sides.engineSide ? *sides.engineSide : uint8_t(Black), sides.forced && *sides.forced};
  FormatMoveText(ctx.position, m, view, text);
}

void MoveToCoordinates(const Move& m, char* text) {
  text[0] = char((m.from & 15) + 96);
  text[1] = char('0' + (m.from >> 4) - 1);
  text[2] = char((m.to & 15) + 96);
  text[3] = char('0' + (m.to >> 4) - 1);
  int n = 4;
  if (m.promotion) text[n++] = PromotionLetter(m.promotion);
  text[n] = 0;
}

bool FindCoordinateMove(BoardContext& ctx, const char* word, Move& found) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(ctx, list, n);
  bool ok = false;
  for (int i = 0; i < n && !ok; i++) {
    char text[8];
    MoveToCoordinates(list[i], text);
    if (strcmp(word, text) == 0) {
      found = list[i];
      ok = true;
    }
  }
  return ok;
}
