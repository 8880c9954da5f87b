// search/lines.cpp — the elements of principal lines: handed out, recycled and counted.
#include <cstdlib>
#include <cstring>
#include "search/search.h"

// Elements are recycled through the worker's free list; livePathMoves counts those handed out.
namespace {
PathMove* AllocateElement(Worker& w) {
  PathMove* e = w.freeElements;
  if (e) {
    w.freeElements = e->next;
  } else {
    e = static_cast<PathMove*>(malloc(sizeof(PathMove)));
    if (!e) FatalOutOfMemory();
  }
  w.moveCounters.livePathMoves++;
  return e;
}
}  // namespace

PathMove* NewPathMove(Worker& w, const char* text, const Move& move, PathMove* next) {
  PathMove* e = AllocateElement(w);
  memcpy(e->text, text, 8);
  e->move = move;
  e->next = next;
  return e;
}

void FreePath(Worker& w, PathMove* e) {
  while (e) {
    PathMove* next = e->next;
    e->next = w.freeElements;
    w.freeElements = e;
    w.moveCounters.livePathMoves--;
    e = next;
  }
}

void NewPathElement(Worker& w, PathMove** slot, const Move& move) {
  FreePath(w, *slot);
  char text[8];
  MoveToText(w, move, text);
  *slot = NewPathMove(w, text, move, nullptr);
}

Worker::~Worker() {
  while (PathMove* e = freeElements) {
    freeElements = e->next;
    free(e);
  }
}
