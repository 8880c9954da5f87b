// board/notation.cpp — the engine's 7-character move text and the coordinate form of moves, both ways.
#include <cstring>
#include "board/notation.h"

char PromotionLetter(uint8_t promotion) {
  if (promotion & Queen) return 'q';
  if (promotion & Rook) return 'r';
  if (promotion & Bishop) return 'b';
  if (promotion & Knight) return 'n';
  return ' ';
}

// The position must still show the move unmade: the piece is read from the origin square,
// and the capture mark and castling form depend on whose turn it is.
void FormatMoveText(const Position& pos, const Move& m, const MoveTextView& view, char* text) {
  if (m.flags & (MoveCastleShort | MoveCastleLong)) {
    bool shortSide = m.flags & MoveCastleShort;
    if (view.engineSide == pos.sideToMove) {
      memcpy(text, shortSide ? "  0-0  " : " 0-0-0 ", 8);
      return;
    }
    // The opponent's castle reads as its king's step.
    memcpy(text, " a1-a1 ", 8);
    text[1] = char((m.from & 15) + 96);
    text[2] = char('0' + (m.from >> 4) - 1);
    text[4] = char((m.to & 15) + 96);
    text[5] = char('0' + (m.to >> 4) - 1);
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

void MoveToCoordinates(const BoardContext& ctx, const Move& m, char* text) {
  const bool kingTakesRook = ctx.kingTakesRook && (m.flags & (MoveCastleShort | MoveCastleLong));
  const int to = kingTakesRook ? CastlingRuleOf(ctx.position, m).rookFrom : m.to;
  text[0] = char((m.from & 15) + 96);
  text[1] = char('0' + (m.from >> 4) - 1);
  text[2] = char((to & 15) + 96);
  text[3] = char('0' + (to >> 4) - 1);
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
    MoveToCoordinates(ctx, list[i], text);
    if (strcmp(word, text) == 0) {
      found = list[i];
      ok = true;
    }
  }
  return ok;
}
