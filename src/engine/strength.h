// engine/strength.h — strength levels for people: a node budget and a chance of a lesser move per Elo.
#pragma once
#include <cstdint>
#include "search/search.h"

// The levels offered, on the scale GUIs show for UCI_Elo; the top one is the engine's full strength
// there (measured at 10+0.1), and plays exactly as the engine does without a level.
constexpr int32_t MinElo = 800, MaxElo = 1600;

// What a level below the top takes from a search: the nodes it may visit, the lines it searches to
// choose from, and the centipawns a lesser line may lose and still be chosen at random.
struct LevelLimits {
  uint64_t nodes;
  int lines;
  int spreadCp;
};
LevelLimits LimitsForLevel(int32_t elo);

// A search at the level `elo` (MaxElo or above: the search as it is). The move is legal and comes
// from the searched lines; the clock's limits stay, so the level only ever shortens a search. The
// reporter sees only the lines `limits.multiPv` asks for.
SearchResult ThinkAtLevel(Worker& w, SearchLimits limits, const SearchReporter* reporter, int32_t elo);
// Seeds the level's choice among lines: the same seed gives the same choices.
void SeedLevelDraws(uint64_t seed);
