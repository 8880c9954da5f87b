// engine/strength.cpp — strength levels: a search under a node budget with several lines, one of them chosen.
#include <cmath>
#include <random>
#include "engine/strength.h"

namespace {
std::mt19937_64 draws{std::random_device{}()};

// The latest line reported for each root line of the search at a level.
struct LevelLine {
  Move move{};
  int16_t score = 0;
  int depth = 0;
};
LevelLine levelLines[MaxMoves];
int levelLineCount = 0;
// The front end's reporter and how many of the lines it asked to see.
const SearchReporter* shownReporter = nullptr;
int shownLines = 1;

void Record(const LineReport& report) {
  if (!report.line || report.line->length == 0 || report.index >= MaxMoves) return;
  levelLines[report.index] = {report.line->moves[0].move, report.score, report.depth};
  if (report.index >= levelLineCount) levelLineCount = report.index + 1;
}

bool ForwardFirst(const LineReport& r) {
  Record(r);
  return shownReporter && shownReporter->firstRootMove && shownReporter->firstRootMove(r);
}
bool ForwardBest(const LineReport& r) {
  Record(r);
  return shownReporter && shownReporter->newBestMove && shownReporter->newBestMove(r);
}
bool ForwardDone(const LineReport& r) {
  Record(r);
  return shownReporter && shownReporter->iterationDone && shownReporter->iterationDone(r);
}
void ForwardNoMove(bool mated) {
  if (shownReporter && shownReporter->noLegalMove) shownReporter->noLegalMove(mated);
}
// Lines the front end did not ask for are the level's alone.
bool ForwardLine(const LineReport& r) {
  Record(r);
  return r.index < shownLines && shownReporter && shownReporter->lineDone && shownReporter->lineDone(r);
}
const SearchReporter levelReporter = {ForwardFirst, ForwardBest, ForwardDone, ForwardNoMove, ForwardLine};

// Each line's score plus a random share of the spread: the best sum is played. A line that loses
// more than the spread is never chosen; the best one always may be.
int ChooseLine(int spreadCp) {
  std::uniform_int_distribution<int> noise(0, spreadCp > 0 ? spreadCp : 0);
  int chosen = 0, chosenValue = 0;
  for (int i = 0; i < levelLineCount; i++) {
    if (levelLines[i].move.from == 0) continue;
    const int value = levelLines[i].score + noise(draws);
    if (i == 0 || value > chosenValue) {
      chosen = i;
      chosenValue = value;
    }
  }
  return chosen;
}
}  // namespace

LevelLimits LimitsForLevel(int32_t elo) {
  if (elo >= MaxElo) return {0, 1, 0};
  if (elo < MinElo) elo = MinElo;
  // Each 100 points below the top halve the nodes down to 1000, each 200 below it: at a few thousand
  // nodes a doubling is worth more. The spread grows by 25 cp per 100 points.
  const int32_t downTo1000 = MaxElo - (elo > 1000 ? elo : 1000), below1000 = elo < 1000 ? 1000 - elo : 0;
  const double nodes = 1.0e6 * std::pow(2.0, -double(downTo1000) / 100.0 - double(below1000) / 200.0);
  return {uint64_t(nodes), 4, int((MaxElo - elo) / 4)};
}

SearchResult ThinkAtLevel(Worker& w, SearchLimits limits, const SearchReporter* reporter, int32_t elo) {
  const LevelLimits level = LimitsForLevel(elo);
  if (level.nodes == 0) return Think(w, limits, reporter);
  shownReporter = reporter;
  shownLines = limits.multiPv;
  if (limits.nodes == 0 || limits.nodes > level.nodes) limits.nodes = level.nodes;
  if (limits.multiPv < level.lines) limits.multiPv = level.lines;
  levelLineCount = 0;
  for (LevelLine& line : levelLines) line = LevelLine{};
  SearchResult result = Think(w, limits, &levelReporter);
  shownReporter = nullptr;
  if (result.aborted || result.move.from == 0 || levelLineCount < 2) return result;
  const LevelLine& chosen = levelLines[ChooseLine(level.spreadCp)];
  if (SameMove(chosen.move, result.move)) return result;
  result.move = chosen.move;
  result.score = chosen.score;
  result.line[0] = chosen.move;
  result.lineLength = 1;
  return result;
}

void SeedLevelDraws(uint64_t seed) { draws.seed(seed); }
