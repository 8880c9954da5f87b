// search/lines.cpp — principal lines: a node's line, handed down to its child and taken back.
#include <cstring>
#include "search/search.h"

void SetLineMove(BoardContext& ctx, PathLine& line, const Move& move) {
  MoveToText(ctx, move, line.moves[0].text);
  line.moves[0].move = move;
  line.length = 1;
}

void HandDown(const PathLine& line, PathLine& below) {
  below.length = line.length > 1 ? line.length - 1 : 0;
  memcpy(below.moves, line.moves + 1, sizeof(PathMove) * size_t(below.length));
}

void TakeBack(PathLine& line, const PathLine& below) {
  const int kept = below.length < MaxLineLength - 1 ? below.length : MaxLineLength - 1;
  memcpy(line.moves + 1, below.moves, sizeof(PathMove) * size_t(kept));
  line.length = 1 + kept;
}
