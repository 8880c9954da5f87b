// board/notation.h — how moves are written: the engine's 7-character text and the coordinate form, both ways.
#pragma once
#include <cstdint>
#include "board/board.h"

// The colour the engine plays and whether it only follows the moves (force mode): its own moves read
// differently (castling 0-0, captures with x).
struct MoveTextView {
  uint8_t engineSide;
  bool forced;
};
// The 7-character text seen from view: the position must still show the move unmade.
void FormatMoveText(const Position& pos, const Move& m, const MoveTextView& view, char* text);
// The same, seen from the sides the context points at.
void MoveToText(const BoardContext& ctx, const Move& m, char* text);
// The letter of a promotion piece: q, r, b or n.
char PromotionLetter(uint8_t promotion);
// Coordinate form for "move" lines: e2e4, e1g1, e7e8q; castling as the king taking its own rook (e1h1)
// when the context writes Chess960 notation.
void MoveToCoordinates(const BoardContext& ctx, const Move& m, char* text);
// The legal move whose coordinate form is the word; false when there is none.
bool FindCoordinateMove(BoardContext& ctx, const char* word, Move& found);
