// engine/book.cpp — the polyglot book: its key, the file read entry by entry, and the move drawn from it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <random>
#include "board/notation.h"
#include "engine/book.h"

namespace {
constexpr int EntryBytes = 16;
constexpr int CastlingRandoms = 768, EnPassantRandoms = 772, WhiteToMoveRandom = 780;
// Entries looked at to tell a book from another file: spread over the whole file.
constexpr int64_t SampledEntries = 64;

// The book open now: its descriptor and its number of entries.
struct OpenBookFile {
  int fd = -1;
  int64_t entries = 0;
};
OpenBookFile book;
std::mt19937_64 draws{std::random_device{}()};

// The piece's random: kinds go black pawn, white pawn, black knight, ... white king.
uint64_t PieceRandom(uint8_t code, int square) {
  const int kind = 2 * TableTypeOf(code) + (code & 1);
  return polyglotRandoms[64 * kind + 8 * (RankOf(square) - 1) + FileOf(square) - 1];
}

// The en-passant file counts only when a pawn of the side to move stands beside the pawn that just
// advanced two squares, whether or not taking would be legal.
bool EnPassantCounts(const Position& pos, int square) {
  const int side = pos.sideToMove;
  const int pushed = side == White ? square - 16 : square + 16;
  const uint8_t pawn = uint8_t(Pawn | side);
  return pos.board[pushed - 1] == pawn || pos.board[pushed + 1] == pawn;
}

uint64_t ReadBigEndian(const unsigned char* bytes, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; i++) v = (v << 8) | bytes[i];
  return v;
}

// Entry `index` of the open book; false when it cannot be read.
bool ReadEntry(int64_t index, BookEntry& entry) {
  unsigned char bytes[EntryBytes];
  ssize_t n;
  do n = pread(book.fd, bytes, EntryBytes, off_t(index * EntryBytes));
  while (n < 0 && errno == EINTR);
  if (n != EntryBytes) return false;
  entry.key = ReadBigEndian(bytes, 8);
  entry.move = uint16_t(ReadBigEndian(bytes + 8, 2));
  entry.weight = uint16_t(ReadBigEndian(bytes + 10, 2));
  return true;
}

int MoveFrom(uint16_t move) { return (move >> 6) & 63; }
int MoveTo(uint16_t move) { return move & 63; }

// A book's entries are in key order, none moves a piece to its own square and none promotes to
// anything but a knight, bishop, rook or queen; a file of text or zeros fails one of them somewhere in
// the sample.
bool LooksLikeBook() {
  const int64_t samples = book.entries < SampledEntries ? book.entries : SampledEntries;
  uint64_t lastKey = 0;
  for (int64_t i = 0; i < samples; i++) {
    BookEntry entry;
    const int64_t index = samples == 1 ? 0 : i * (book.entries - 1) / (samples - 1);
    if (!ReadEntry(index, entry) || entry.key < lastKey || MoveFrom(entry.move) == MoveTo(entry.move) ||
        (entry.move >> 12) > 4)
      return false;
    lastKey = entry.key;
  }
  return true;
}

// The reason an opened file is no book, or nullptr when it is one.
const char* WhyNoBook(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "is a directory";
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  if (info.st_size == 0) return "is empty";
  // A book cut short still has its entries in order up to the cut.
  if (!LooksLikeBook()) return "is not a polyglot book (its entries are not in key order, or name no moves)";
  if (info.st_size % EntryBytes != 0) return "is truncated (its size is not a whole number of 16-byte entries)";
  return nullptr;
}

// The first entry whose key is not below `key`.
int64_t LowerBound(uint64_t key) {
  int64_t low = 0, high = book.entries;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    BookEntry entry;
    if (!ReadEntry(middle, entry)) return book.entries;
    if (entry.key < key)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The format writes castling as the king taking its own rook: the move generator knows it as the
// king's two-square step.
void MapCastling(const Position& pos, char* text) {
  const int from = SquareOf(text[0] - 'a' + 1, text[1] - '0');
  if (!(pos.board[from] & King) || text[0] != 'e' || text[1] != text[3]) return;
  if (text[2] == 'h') text[2] = 'g';
  if (text[2] == 'a') text[2] = 'c';
}

// The entry's move as a legal move of the position, or false.
bool LegalBookMove(BoardContext& ctx, uint16_t bookMove, Move& move) {
  char text[8];
  BookMoveText(bookMove, text);
  MapCastling(ctx.position, text);
  return FindCoordinateMove(ctx, text, move);
}
}  // namespace

uint64_t PolyglotKey(const Position& pos) {
  uint64_t key = 0;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int square = SquareOf(file, rank);
      const uint8_t code = pos.board[square];
      if (code != Empty && !(code & OffBoard)) key ^= PieceRandom(code, square);
    }
  const uint8_t rights = pos.castlingRights[pos.ply];
  const uint8_t corners[4] = {CastleWhiteShort, CastleWhiteLong, CastleBlackShort, CastleBlackLong};
  for (int i = 0; i < 4; i++)
    if (rights & corners[i]) key ^= polyglotRandoms[CastlingRandoms + i];
  const int passed = pos.enPassantSquare[pos.ply];
  if (passed != NoSquare && EnPassantCounts(pos, passed)) key ^= polyglotRandoms[EnPassantRandoms + FileOf(passed) - 1];
  if (pos.sideToMove == White) key ^= polyglotRandoms[WhiteToMoveRandom];
  return key;
}

bool OpenBook(const std::string& path, std::string& error) {
  CloseBook();
  // A FIFO must not block the engine until someone writes to it: opening does not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "book file " + path + " cannot be opened: " + strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    error = "book file " + path + " cannot be read: " + strerror(errno);
    close(fd);
    return false;
  }
  book.fd = fd;
  book.entries = S_ISREG(info.st_mode) ? int64_t(info.st_size) / EntryBytes : 0;
  if (const char* why = WhyNoBook(info)) {
    error = "book file " + path + " " + why;
    CloseBook();
    return false;
  }
  return true;
}

void CloseBook() {
  if (book.fd >= 0) close(book.fd);
  book = OpenBookFile{};
}

bool BookIsOpen() { return book.fd >= 0; }

int ReadBookEntries(uint64_t key, BookEntry* entries, int max) {
  if (!BookIsOpen()) return 0;
  int count = 0;
  for (int64_t i = LowerBound(key); i < book.entries && count < max; i++) {
    if (!ReadEntry(i, entries[count]) || entries[count].key != key) break;
    count++;
  }
  return count;
}

void BookMoveText(uint16_t move, char* text) {
  static const char promotions[] = " nbrq  ";
  const int from = MoveFrom(move), to = MoveTo(move), promotion = (move >> 12) & 7;
  text[0] = char('a' + (from & 7));
  text[1] = char('1' + (from >> 3));
  text[2] = char('a' + (to & 7));
  text[3] = char('1' + (to >> 3));
  text[4] = promotion >= 1 && promotion <= 4 ? promotions[promotion] : 0;
  text[5] = 0;
}

bool FindBookMove(BoardContext& ctx, bool bestWeighted, Move& move) {
  BookEntry entries[MaxBookEntries];
  const int count = ReadBookEntries(PolyglotKey(ctx.position), entries, MaxBookEntries);
  // The legal entries with a weight; a move the book gives no weight is never played.
  Move moves[MaxBookEntries];
  uint32_t weights[MaxBookEntries], total = 0;
  int legal = 0;
  for (int i = 0; i < count; i++)
    if (entries[i].weight > 0 && LegalBookMove(ctx, entries[i].move, moves[legal])) {
      weights[legal] = entries[i].weight;
      total += weights[legal++];
    }
  if (legal == 0) return false;
  int chosen = 0;
  if (bestWeighted) {
    for (int i = 1; i < legal; i++)
      if (weights[i] > weights[chosen]) chosen = i;
  } else {
    uint32_t draw = uint32_t(std::uniform_int_distribution<uint32_t>(0, total - 1)(draws));
    while (draw >= weights[chosen]) draw -= weights[chosen++];
  }
  move = moves[chosen];
  return true;
}

void SeedBookDraws(uint64_t seed) { draws.seed(seed); }
