// shell/parse_move.cpp — the opponent's move words, matched against the texts of the legal moves.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "shell/shell.h"

namespace {
bool IsPromotionLetter(char c) { return c && strchr("qQrRnNbB", c) != nullptr; }

// Origin, '-', destination, and a promotion letter when the word has one.
void GeneralRewrite(char* word) {
  char out[8];
  size_t length = strlen(word), n = 0;
  for (size_t i = 0; i < 2 && i < length; i++) out[n++] = word[i];
  out[n++] = '-';
  for (size_t i = 2; i < 4 && i < length; i++) out[n++] = word[i];
  if (length >= 5 && IsPromotionLetter(word[4])) out[n++] = char(tolower(word[4]));
  out[n] = 0;
  strcpy(word, out);
}

// Castling words of the side the engine plays read 0-0 and 0-0-0, but only for a king on e1/e8.
bool RewriteCastling(char* word) {
  const int origin = sideToMove == White ? e1 : e8;
  if (board[origin] != (King | sideToMove)) return false;
  const char* shortWord = sideToMove == White ? "e1g1" : "e8g8";
  const char* longWord = sideToMove == White ? "e1c1" : "e8c8";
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
}  // namespace

void ParseMove(char* word) {
  // 1. an empty word
  if (word[0] == 0) {
    if (suppressEmptyMoveError) {
      suppressEmptyMoveError = 0;
      return;
    }
    printf("Error: (move required)\n");
    return;
  }
  char received[256];
  snprintf(received, sizeof(received), "%s", word);
  // 2.-3. rewrite into the engine's text form
  if (forceMode || !strchr(word, '-')) {
    if (!(engineSide == sideToMove && RewriteCastling(word))) GeneralRewrite(word);
  }
  // No move is played in a position the rules cannot come from (a king could be taken).
  const char* reason = nullptr;
  if (!PositionIsPlayable(&reason)) {
    printf("Illegal move (illegal position): %s\n", received);
    return;
  }
  // 4.-6. the first legal move whose text begins with the word
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(list, n);
  const size_t length = strlen(word);
  bool matched = false;
  for (int i = 0; i < n && !matched; i++) {
    char text[8];
    MoveToText(list[i], text);
    const char* t = text;
    while (*t == ' ') t++;
    if (strncmp(t, word, length) == 0) {
      matched = true;
      if (ply >= MaxGamePlies) {
        printf("Illegal move (game too long): %s\n", received);
      } else {
        MakeMove(list[i]);
        movesPlayed++;
      }
    }
  }
  if (n > 0) ReleaseMoveList(list);
  // 7. the GUI takes back a move the engine refuses
  if (!matched) printf("Illegal move: %s\n", received);
}
