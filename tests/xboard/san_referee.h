// tests/xboard/san_referee.h — replays the moves of a thinking line, written in SAN, on the test's copy of the position.
#pragma once
#include <string>
#include <vector>
#include "board/board.h"
#include "board/notation.h"

namespace protocol {

// Checks one SAN word against the legal moves of the board's position and plays it there: the piece,
// the destination, the origin's file or rank, the capture mark, the promotion and the check or mate
// mark must all fit exactly one legal move. Returns false, with the reason, when they do not.
inline bool PlaySan(BoardContext& board, const std::string& word, std::string& why) {
  const Position& position = board.position;
  auto fail = [&](const std::string& reason) {
    why = "'" + word + "': " + reason;
    return false;
  };
  std::string san = word;
  char mark = 0;
  if (!san.empty() && (san.back() == '+' || san.back() == '#')) {
    mark = san.back();
    san.pop_back();
  }
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(board, list, n);
  std::vector<Move> legal(list, list + n);
  std::vector<Move> fits;
  if (san == "O-O" || san == "O-O-O") {
    const uint8_t flag = san == "O-O" ? MoveCastleShort : MoveCastleLong;
    for (const Move& m : legal)
      if (m.flags & flag) fits.push_back(m);
  } else {
    uint8_t type = Pawn;
    size_t at = 0;
    const std::string pieces = "NBRQK";
    const uint8_t types[] = {Knight, Bishop, Rook, Queen, King};
    if (!san.empty() && pieces.find(san[0]) != std::string::npos) type = types[pieces.find(san[0])], at = 1;
    uint8_t promotion = 0;
    const size_t equals = san.find('=');
    if (equals != std::string::npos) {
      if (type != Pawn || equals + 2 != san.size() || pieces.find(san[equals + 1]) > 3) return fail("bad promotion");
      promotion = types[pieces.find(san[equals + 1])];
      san.erase(equals);
    }
    if (san.size() < at + 2) return fail("no destination");
    const std::string to = san.substr(san.size() - 2);
    std::string middle = san.substr(at, san.size() - 2 - at);
    const bool capture = !middle.empty() && middle.back() == 'x';
    if (capture) middle.pop_back();
    if (to[0] < 'a' || to[0] > 'h' || to[1] < '1' || to[1] > '8') return fail("bad destination");
    char file = 0, rank = 0;
    for (char c : middle) {
      if (c >= 'a' && c <= 'h' && !file && !rank)
        file = c;
      else if (c >= '1' && c <= '8' && !rank)
        rank = c;
      else
        return fail("bad origin");
    }
    // A pawn names its file exactly when it captures.
    if (type == Pawn && (capture != bool(file) || rank)) return fail("pawn origin");
    const int target = SquareOf(to[0] - 'a' + 1, to[1] - '0');
    for (const Move& m : legal) {
      if (m.to != target || !(position.board[m.from] & type) || bool(m.captured) != capture) continue;
      if (file && FileOf(m.from) != file - 'a' + 1) continue;
      if (rank && RankOf(m.from) != rank - '0') continue;
      if ((m.promotion & ~1) != promotion) continue;
      if (m.flags & (MoveCastleShort | MoveCastleLong)) continue;
      fits.push_back(m);
    }
  }
  if (fits.size() != 1) return fail(std::to_string(fits.size()) + " legal moves fit");
  MakeMove(board, fits[0]);
  const bool check = IsAttacked(board, position.kingSquare[position.sideToMove], 1 - position.sideToMove);
  list = nullptr;
  n = 0;
  GenerateMoves(board, list, n);
  const char expected = check ? (n == 0 ? '#' : '+') : 0;
  if (mark != expected) return fail(std::string("check mark should be '") + (expected ? expected : ' ') + "'");
  return true;
}

// Replays every word of `line` from the board's position and takes the moves back; false with the
// reason at the first word that is not a legal move written in SAN.
inline bool LineIsSan(BoardContext& board, const std::string& line, std::string& why) {
  size_t played = 0, at = 0;
  bool good = line.empty() || line.back() != ' ';
  if (!good) why = "trailing blank in [" + line + "]";
  while (good && at < line.size()) {
    const size_t end = line.find(' ', at);
    const std::string word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (word.empty()) {
      why = "empty word (two blanks or a trailing one) in [" + line + "]";
      good = false;
    } else if ((good = PlaySan(board, word, why))) {
      played++;
    }
    at = end == std::string::npos ? line.size() : end + 1;
  }
  for (; played > 0; played--) UnmakeMove(board);
  return good;
}

// The coordinates (e2e4, e7e8q) of a SAN word in the board's position, or "" when it is none.
inline std::string SanToCoordinates(BoardContext& board, const std::string& word) {
  std::string why;
  if (!PlaySan(board, word, why)) return "";
  char text[8];
  MoveToCoordinates(board, board.position.moveHistory[board.position.ply - 1], text);
  UnmakeMove(board);
  return text;
}

// The first word of a principal line.
inline std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

}  // namespace protocol
