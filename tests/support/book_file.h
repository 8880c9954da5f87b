// tests/support/book_file.h — polyglot book files made by tests: entries for positions given by their moves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "board/board.h"

// One entry: the position after `moves` (coordinate moves from the start, blank-separated; a FEN
// when it holds a '/'), the entry's move in the format's own text (castling as e1h1) and its weight.
struct BookLine {
  std::string moves;
  std::string move;
  uint16_t weight;
};
// The polyglot key of the position a book line names, which it leaves set up on LineBoard(); fails the
// current test when a move is illegal.
uint64_t BookLineKey(const std::string& moves);
// The board of the last BookLineKey: a board of the tests' own, not the game's.
BoardContext& LineBoard();
// The 16-bit move of the format for coordinate text such as e2e4, e1h1 or e7e8q.
uint16_t EncodeBookMove(const std::string& text);
// The file's bytes: the entries sorted by key, as a book holds them.
std::string BookBytes(const std::vector<BookLine>& lines);
