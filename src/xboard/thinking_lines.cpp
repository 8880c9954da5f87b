// xboard/thinking_lines.cpp — the xboard form of what a search reports: thinking lines and mate announcements.
#include <cinttypes>
#include <cstdio>
#include <string>
#include "search/search.h"
#include "xboard/xboard.h"

namespace {
// What the SAN walk changes beyond the position: the generator's check and pin analysis (with the
// list of pinned squares, so that the next analysis clears the pins put back) and counters.
struct GeneratorState {
  ChecksAndPins checks;
  uint32_t generatorCalls, movesGenerated;
};

void SaveGenerator(GeneratorState& g) {
  g.checks = checksAndPins;
  g.generatorCalls = moveCounters.generatorCalls;
  g.movesGenerated = moveCounters.movesGenerated;
}

void RestoreGenerator(const GeneratorState& g) {
  checksAndPins = g.checks;
  moveCounters.generatorCalls = g.generatorCalls;
  moveCounters.movesGenerated = g.movesGenerated;
}

// The moves of a line in SAN, separated by blanks, played out from the root of the search. A
// move that is not legal where it stands (a stale table move) ends the line there.
void AppendSanLine(std::string& out, const PathLine* line, uint16_t rootPly) {
  if (!line || line->length == 0) return;
  static PositionSnapshot saved;
  static GeneratorState generator;
  SavePosition(gameBoard, saved);
  SaveGenerator(generator);
  // The search reports with a root move made on the board.
  while (position.ply > rootPly) UnmakeMove(gameBoard);
  char san[16];
  for (int i = 0; i < line->length && MoveToSan(line->moves[i].move, san, sizeof(san)); i++) {
    if (i > 0) out += ' ';
    out += san;
    MakeMove(gameBoard, line->moves[i].move);
  }
  RestorePosition(gameBoard, saved);
  RestoreGenerator(generator);
}
}  // namespace

void PrintPath(const PathLine* line) {
  std::string out;
  AppendSanLine(out, line, position.ply);
  fputs(out.c_str(), stdout);
}

// One line per report, written in one piece so that a GUI never sees half a line.
void PrintThinkingLine(const LineReport& report) {
  const int depth = report.depth;
  const int shownPly = depth >= 1 && depth <= 31 ? depth : 0;
  const int shownScore = ScoreForGui(report.score);
  const int32_t time = ElapsedCentiseconds();
  const PathLine* line = report.line;
  const uint64_t nodes = report.nodes;
  char head[160];
  std::string out;
  // The mark belongs to the best line: the other lines of an analysis are no mates.
  if (positionEdited && report.shortestMateFound && report.index == 0) {
    if (!showThinking) return;
    snprintf(head, sizeof(head), "%2d %d %d %" PRIu64 " ", shownPly, shownScore, time, nodes);
    out = head;
    AppendSanLine(out, line, report.rootPly);
    out += " (--> Shortest mate found!)\n";
  } else if (icsMode) {
    snprintf(head, sizeof(head),
             "tellics whisper kibitz %2d tellics whisper kibitz %d tellics whisper kibitz %d "
             "tellics whisper kibitz %" PRIu64 " ",
             shownPly, shownScore, time, nodes);
    out = head;
    AppendSanLine(out, line, report.rootPly);
    out += "\n";
  } else {
    if (!showThinking) return;
    snprintf(head, sizeof(head), "%2d %d %d %" PRIu64 " ", shownPly, shownScore, time, nodes);
    out = head;
    AppendSanLine(out, line, report.rootPly);
    out += "\n";
  }
  fwrite(out.data(), 1, out.size(), stdout);
}

namespace {
// The first move of the last line this search showed.
uint32_t shownSearch = 0;
Move shownMove{};

// A search stopped by a command is thrown away, and the command may have changed the position: a
// line of it shown now would name moves of the position before (a pondered reply that did not come).
bool ShowLine(const LineReport& best) {
  if (searchShared.searchAborted) return false;
  PrintThinkingLine(best);
  shownSearch = searchShared.searchNumber;
  shownMove = best.line->moves[0].move;
  return true;
}

// A later root move that became the best during the iteration is shown when the iteration ends, so
// that the last line shown always starts with the move the engine plays.
bool ShowChangedBestMove(const LineReport& best) {
  if (shownSearch == searchShared.searchNumber && SameMove(shownMove, best.line->moves[0].move)) return false;
  return ShowLine(best);
}

bool ShowNothing(const LineReport&) { return false; }

// With several lines, each is shown once its score is exact; GUIs sort the lines of a depth by score.
bool ShowFinishedLine(const LineReport& line) {
  if (searchShared.searchAborted) return false;
  PrintThinkingLine(line);
  return true;
}

void AnnounceNoLegalMove(bool mated) {
  if (mated) {
    printf("# [Mirvane] Mate\n");
    // The result, not an old-style claim: the side to move is the one mated.
    if (!analyzeMode) printf(position.sideToMove == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
  } else {
    printf("# [Mirvane] Stalemate\n");
    // Clients that read only results need the result line besides the old claim.
    if (!analyzeMode) printf("game is a draw\n1/2-1/2 {Stalemate}\n");
  }
  if (!analyzeMode) {
    engineSide = Black;
    forceMode = 1;
  }
}
}  // namespace

const SearchReporter xboardReporter = {ShowLine, ShowNothing, ShowChangedBestMove, AnnounceNoLegalMove,
                                       ShowFinishedLine};
