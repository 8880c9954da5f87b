// search/lines.cpp — the elements of principal lines: handed out, recycled and counted.
#include <cstdlib>
#include <cstring>
#include "search/game.h"

// Elements are recycled through a free list; livePathMoves counts those handed out.
namespace {
PathMove* freeElements = nullptr;

PathMove* AllocateElement() {
  PathMove* e = freeElements;
  if (e) {
    freeElements = e->next;
  } else {
    e = static_cast<PathMove*>(malloc(sizeof(PathMove)));
    if (!e) FatalOutOfMemory();
  }
  moveCounters.livePathMoves++;
  return e;
}
}  // namespace

PathMove* NewPathMove(const char* text, const Move& move, PathMove* next) {
  PathMove* e = AllocateElement();
  memcpy(e->text, text, 8);
  e->move = move;
  e->next = next;
  return e;
}

void FreePath(PathMove* e) {
  while (e) {
    PathMove* next = e->next;
    e->next = freeElements;
    freeElements = e;
    moveCounters.livePathMoves--;
    e = next;
  }
}

void NewPathElement(PathMove** slot, const Move& move) {
  FreePath(*slot);
  char text[8];
  MoveToText(gameBoard, move, text);
  *slot = NewPathMove(text, move, nullptr);
}
