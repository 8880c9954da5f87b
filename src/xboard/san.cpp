// xboard/san.cpp — moves in standard algebraic notation, the form GUIs read in thinking lines.
#include <cstring>
#include <string>
#include "board/board.h"
#include "xboard/xboard.h"

namespace {
char PieceLetter(uint8_t piece) {
  if (piece & Knight) return 'N';
  if (piece & Bishop) return 'B';
  if (piece & Rook) return 'R';
  if (piece & Queen) return 'Q';
  if (piece & King) return 'K';
  return 0;
}

char FileLetter(int square) { return char('a' + FileOf(square) - 1); }
char RankDigit(int square) { return char('0' + RankOf(square)); }

// "+" when the move gives check, "#" when it mates; the move is made and taken back.
const char* CheckSuffix(const Move& m) {
  MakeMove(gameBoard, m);
  const char* suffix = "";
  if (IsAttacked(gameBoard, position.kingSquare[position.sideToMove], 1 - position.sideToMove)) {
    Move* replies = nullptr;
    int n = 0;
    GenerateMoves(gameBoard, replies, n);
    suffix = n == 0 ? "#" : "+";
  }
  UnmakeMove(gameBoard);
  return suffix;
}

// File, rank or both of the origin, as far as other pieces of the kind reaching the square need it.
std::string Disambiguation(const Move& m, const Move* legal, int n) {
  bool rival = false, sameFile = false, sameRank = false;
  for (int i = 0; i < n; i++) {
    const Move& o = legal[i];
    if (o.to != m.to || o.from == m.from || position.board[o.from] != position.board[m.from]) continue;
    rival = true;
    if (FileOf(o.from) == FileOf(m.from)) sameFile = true;
    if (RankOf(o.from) == RankOf(m.from)) sameRank = true;
  }
  if (!rival) return "";
  if (!sameFile) return std::string(1, FileLetter(m.from));
  if (!sameRank) return std::string(1, RankDigit(m.from));
  return std::string{FileLetter(m.from), RankDigit(m.from)};
}
}  // namespace

bool MoveToSan(const Move& m, char* text, size_t size) {
  Move* legal = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, legal, n);
  bool found = false;
  for (int i = 0; i < n && !found; i++) found = SameMove(legal[i], m);
  std::string san;
  if (found) {
    const uint8_t piece = position.board[m.from];
    if (m.flags & MoveCastleShort) {
      san = "O-O";
    } else if (m.flags & MoveCastleLong) {
      san = "O-O-O";
    } else if (piece & Pawn) {
      if (m.captured) san += FileLetter(m.from), san += 'x';
      san += FileLetter(m.to), san += RankDigit(m.to);
      if (m.promotion) san += '=', san += PieceLetter(m.promotion);
    } else {
      san += PieceLetter(piece);
      san += Disambiguation(m, legal, n);
      if (m.captured) san += 'x';
      san += FileLetter(m.to), san += RankDigit(m.to);
    }
  }
  if (!found || san.size() + 2 > size) return false;
  san += CheckSuffix(m);
  memcpy(text, san.c_str(), san.size() + 1);
  return true;
}
