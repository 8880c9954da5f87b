// engine/strength.cpp — strength levels: a search under a node budget with several lines, one of them chosen.
#include <cmath>
#include <random>
#include "engine/strength.h"

namespace {
std::mt19937_64 draws{std::random_device{}()};

// The levels as measured at 10+0.1: each anchor's node budget and spread in centipawns. 1400 and
// 1500 score 35-65% against Stockfish at the same UCI_Elo; each 200 points below score 20-30%
// against the level 200 above.
struct LevelAnchor {
  int32_t elo;
  double nodes;
  int spreadCp;
};
const LevelAnchor levelAnchors[] = {
    {MinElo, 12000, 200}, {1000, 32000, 150}, {1200, 85000, 95},
    {1400, 250000, 50},   {1500, 500000, 25}, {MaxElo, 1000000, 0},
};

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
// more than the spread is never chosen; the best one always may be. -1 when no line has a move.
int ChooseLine(int spreadCp) {
  std::uniform_int_distribution<int> noise(0, spreadCp > 0 ? spreadCp : 0);
  int chosen = -1, chosenValue = 0;
  for (int i = 0; i < levelLineCount; i++) {
    if (levelLines[i].move.from == 0) continue;
    const int value = levelLines[i].score + noise(draws);
    if (chosen < 0 || value > chosenValue) {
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
  // Between two anchors the nodes grow geometrically and the spread shrinks linearly.
  int i = 0;
  while (elo > levelAnchors[i + 1].elo) i++;
  const LevelAnchor& low = levelAnchors[i];
  const LevelAnchor& high = levelAnchors[i + 1];
  const double share = double(elo - low.elo) / double(high.elo - low.elo);
  const double nodes = low.nodes * std::pow(high.nodes / low.nodes, share);
  return {uint64_t(nodes), 4, int(low.spreadCp + share * (high.spreadCp - low.spreadCp) + 0.5)};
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
  const int index = ChooseLine(level.spreadCp);
  if (index < 0 || SameMove(levelLines[index].move, result.move)) return result;
  const LevelLine& chosen = levelLines[index];
  result.move = chosen.move;
  result.score = chosen.score;
  result.line[0] = chosen.move;
  result.lineLength = 1;
  return result;
}

void SeedLevelDraws(uint64_t seed) { draws.seed(seed); }
