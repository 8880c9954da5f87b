// engine/book.h — the opening book: polyglot files, the key they are indexed by, and a book's move.
#pragma once
#include <cstdint>
#include <string>
#include "board/board.h"

// --- the polyglot key ---
// The format has a Zobrist scheme of its own, unrelated to the table's keys: a random number per
// piece kind and square, per castling right, per en-passant file (only when a pawn of the side to
// move stands ready to take) and one for White to move.
constexpr int PolyglotRandomCount = 781;
extern const uint64_t polyglotRandoms[PolyglotRandomCount];
uint64_t PolyglotKey(const Position& pos);

// --- the book file ---
// One entry of the file, 16 bytes big-endian: key, move, weight and a learning field never read.
// The file is sorted by key; a position's moves are the run of entries with its key.
struct BookEntry {
  uint64_t key;
  uint16_t move;
  uint16_t weight;
};
constexpr int MaxBookEntries = 256;  // of one position; more are not read

// Opens the file as the book: a regular file of whole entries in key order. False with the reason in
// `error` when it is none; the book is then closed.
bool OpenBook(const std::string& path, std::string& error);
void CloseBook();
bool BookIsOpen();
// The entries of the key, read from the file by binary search: their number, at most `max`.
int ReadBookEntries(uint64_t key, BookEntry* entries, int max);
// The move of an entry in coordinate form (e2e4, e7e8q); castling as the format writes it, the king
// taking its own rook (e1h1).
void BookMoveText(uint16_t move, char* text);

// --- the book's move ---
// A legal move the book gives the position: drawn at random in proportion to the entries' weights, or
// the heaviest with `bestWeighted`. False when the position is not in the book (or no entry of it is
// legal, or all weigh nothing).
bool FindBookMove(BoardContext& ctx, bool bestWeighted, Move& move);
// Seeds the draws: the same seed gives the same moves.
void SeedBookDraws(uint64_t seed);
