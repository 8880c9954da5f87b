// xboard/root_moves.cpp — the xboard engine options and the root moves an analysis leaves out.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "search/search.h"
#include "xboard/xboard.h"

namespace {
// The lines an analysis shows: the best this many root moves, each with its own score.
constexpr int MaxMultiPv = 64;
int multiPv = 1;

// The moves left out, and the position they belong to: any other position has none left out.
Move excluded[MaxMoves];
int excludedCount = 0;
uint64_t excludedKey = 0;
uint16_t excludedPly = 0;

bool IsExcluded(const Move& m) {
  for (int i = 0; i < excludedCount; i++)
    if (SameMove(excluded[i], m)) return true;
  return false;
}

// The set belongs to the position it was made in; a new position forgets it.
void ForgetOtherPositions() {
  if (excludedPly == position.ply && excludedKey == position.hashKey[position.ply]) return;
  excludedCount = 0;
  excludedPly = position.ply;
  excludedKey = position.hashKey[position.ply];
}

void Exclude(const Move& m) {
  if (!IsExcluded(m)) excluded[excludedCount++] = m;
}

void Include(const Move& m) {
  for (int i = 0; i < excludedCount; i++)
    if (SameMove(excluded[i], m)) {
      excluded[i] = excluded[--excludedCount];
      return;
    }
}

void ExcludeAll() {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  for (int i = 0; i < n; i++) Exclude(list[i]);
}
}  // namespace

void SetEngineOption(const char* argument) {
  char name[256];
  const char* equals = strchr(argument, '=');
  const size_t length = equals ? size_t(equals - argument) : strcspn(argument, "\r\n");
  snprintf(name, sizeof(name), "%.*s", int(length < sizeof(name) ? length : sizeof(name) - 1), argument);
  if (equals && SetPlayOption(name, equals + 1)) return;
  if (strcmp(name, "MultiPV") != 0) {
    printf("Error (unknown option): %s\n", name);
    return;
  }
  char* end = nullptr;
  const long v = equals ? strtol(equals + 1, &end, 10) : 0;
  if (!equals || end == equals + 1 || v < 1 || v > MaxMultiPv) {
    printf("Error (MultiPV must be 1 to %d): %.*s\n", MaxMultiPv, int(strcspn(argument, "\r\n")), argument);
    return;
  }
  multiPv = int(v);
}

void IncludeAllMoves() { excludedCount = 0; }

void ChangeExcludedMoves(const char* argument, bool exclude) {
  char word[256];
  if (sscanf(argument, "%255s", word) != 1) return;
  ForgetOtherPositions();
  if (strcmp(word, "all") == 0) {
    if (exclude)
      ExcludeAll();
    else
      IncludeAllMoves();
    return;
  }
  Move m{};
  if (!FindCoordinateMove(gameBoard, word, m)) {
    printf("Error (no such move): %s\n", word);
    return;
  }
  if (exclude)
    Exclude(m);
  else
    Include(m);
}

bool AnalysisLimits(SearchLimits& limits) {
  limits = SearchLimits{};
  limits.analysis = true;
  limits.multiPv = multiPv;
  ForgetOtherPositions();
  if (excludedCount == 0) return true;
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameBoard, list, n);
  for (int i = 0; i < n; i++)
    if (!IsExcluded(list[i])) limits.onlyMoves[limits.onlyMoveCount++] = list[i];
  // With every move left out there is nothing to analyse until one is included again.
  return limits.onlyMoveCount > 0;
}
