// xboard/parse_move.cpp — the opponent's move words, matched against the texts of the legal moves.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include "config/text.h"
#include "xboard/xboard.h"

namespace {
bool IsPromotionLetter(char c) { return c && strchr("qQrRnNbB", c) != nullptr; }

// Origin, '-', destination, and a promotion letter when the word has one (e7e8n or e7e8=N).
// Whatever else the word holds is kept, so that it matches no move.
void GeneralRewrite(char* word) {
  char out[256];
  const size_t length = strlen(word);
  size_t n = 0, i = 0;
  for (; i < 2 && i < length; i++) out[n++] = word[i];
  out[n++] = '-';
  for (; i < 4 && i < length; i++) out[n++] = word[i];
  if (i < length && word[i] == '=' && IsPromotionLetter(word[i + 1])) i++;
  if (i < length && IsPromotionLetter(word[i])) out[n++] = char(tolower(word[i++]));
  for (; i < length && n + 1 < sizeof(out); i++) out[n++] = word[i];
  out[n] = 0;
  strcpy(word, out);
}

// Whether the word names this move as a whole: its text without the blanks around it. A promotion
// word without a letter names the queen promotion, the first of the four in list order.
bool NamesMove(const char* text, const char* word, bool promotion) {
  while (*text == ' ') text++;
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') length--;
  const size_t wordLength = strlen(word);
  if (wordLength == length) return strncmp(text, word, length) == 0;
  return promotion && wordLength + 1 == length && strncmp(text, word, wordLength) == 0;
}

// Castling words of the side the engine plays read 0-0 and 0-0-0, but only for a king on e1/e8.
bool RewriteCastling(char* word) {
  const int origin = position.sideToMove == White ? e1 : e8;
  if (position.board[origin] != (King | position.sideToMove)) return false;
  const char* shortWord = position.sideToMove == White ? "e1g1" : "e8g8";
  const char* longWord = position.sideToMove == White ? "e1c1" : "e8c8";
  if (strcmp(word, shortWord) == 0) {
    strcpy(word, "0-0");
    return true;
  }
  if (strcmp(word, longWord) == 0) {
    strcpy(word, "0-0-0");
    return true;
  }
  return false;
}
// The side a castling word names: 0 short, 1 long, -1 none.
int CastlingWordSide(const char* word) {
  std::string w(word);
  while (!w.empty() && (w.back() == '+' || w.back() == '#')) w.pop_back();
  if (w == "O-O" || w == "0-0" || w == "o-o") return 0;
  if (w == "O-O-O" || w == "0-0-0" || w == "o-o-o") return 1;
  return -1;
}

// A castle of Chess960 by its word: O-O or O-O-O, or the king taking its own rook (e1h1).
bool FindChess960Castle(const char* word, Move& found) {
  const int side = CastlingWordSide(word);
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  for (int i = 0; i < n; i++) {
    const Move& m = list[i];
    if (!(m.flags & (MoveCastleShort | MoveCastleLong))) continue;
    const int rook = CastlingRuleOf(position, m).rookFrom;
    const char kingTakesRook[5] = {char('a' + FileOf(m.from) - 1), char('0' + RankOf(m.from)),
                                   char('a' + FileOf(rook) - 1), char('0' + RankOf(rook)), 0};
    const bool named = side >= 0 ? ((m.flags & MoveCastleLong) != 0) == (side == 1) : strcmp(word, kingTakesRook) == 0;
    if (named) {
      found = m;
      return true;
    }
  }
  return false;
}
}  // namespace

bool IsCastlingWord(const char* word) { return CastlingWordSide(word) >= 0; }

void EngineMoveWord(const Move& m, char* text) {
  if (gameBoard.chess960 && (m.flags & (MoveCastleShort | MoveCastleLong))) {
    strcpy(text, (m.flags & MoveCastleLong) ? "O-O-O" : "O-O");
    return;
  }
  MoveToCoordinates(gameBoard, m, text);
}

void ParseMove(char* word) {
  const char* reason = nullptr;
  // An empty word
  if (word[0] == 0) {
    if (suppressEmptyMoveError) {
      suppressEmptyMoveError = 0;
      return;
    }
    printf("Error: (move required)\n");
    return;
  }
  const std::string shown = Echo(word);
  const char* received = shown.c_str();
  // Chess960 castles are named by their side or by the rook the king takes.
  Move castle{};
  if (gameBoard.chess960 && PositionIsPlayable(gameBoard, &reason) && FindChess960Castle(word, castle)) {
    MakeRoomForMove();
    MakeMove(gameBoard, castle);
    gameClock.movesPlayed++;
    return;
  }
  // Rewrite into the engine's text form
  if (forceMode || !strchr(word, '-')) {
    if (!(engineSide == position.sideToMove && RewriteCastling(word))) GeneralRewrite(word);
  }
  // No move is played in a position the rules cannot come from (a king could be taken).
  if (!PositionIsPlayable(gameBoard, &reason)) {
    printf("Illegal move (illegal position): %s\n", received);
    return;
  }
  // The first legal move the word names
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  bool matched = false;
  for (int i = 0; i < n && !matched; i++) {
    char text[8];
    FormatMoveText(position, list[i], GameTextView(), text);
    if (NamesMove(text, word, list[i].promotion != 0)) {
      matched = true;
      MakeRoomForMove();
      MakeMove(gameBoard, list[i]);
      gameClock.movesPlayed++;
    }
  }
  // The GUI takes back a move the engine refuses
  if (!matched) printf("Illegal move: %s\n", received);
}
