// tests/board/perft_test.cpp — leaf counts of the legal move tree against published and independent counts.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "board/board.h"
#include "eval/eval.h"
#include "support/engine_fixture.h"

namespace {

// Walks the legal move tree by generating, making and unmaking moves, and compares the number of
// leaves with known counts, so a missing, extra or badly undone move shows up as a wrong total.
// Expected counts come from the .epd files, parsed into a map from depth to count, or from a table
// in the test itself. Each position gets a new board, and the recursion must undo a move before it
// tries the next one.
uint64_t Perft(BoardContext& board, int depth) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(board, list, n);
  if (n == 0) return 0;
  uint64_t nodes = 0;
  // The last level counts its moves without making them, so depth 1 from the initial position
  // gives 20. Callers must pass at least 1, since depth 0 would skip this case and recurse into
  // negative depths.
  if (depth == 1) {
    nodes = uint64_t(n);
  } else {
    for (int i = 0; i < n; i++) {
      // The list is read again after the recursive call returns, so deeper levels must not
      // overwrite the moves of this one.
      MakeMove(board, list[i]);
      nodes += Perft(board, depth - 1);
      UnmakeMove(board);
    }
  }
  return nodes;
}

struct SuitePosition {
  std::string fen;
  std::map<int, uint64_t> counts;  // depth -> published leaf count
};

// An .epd file of the test data: "<fen> ;D1 20 ;D2 400 ...", '#' lines are comments.
std::vector<SuitePosition> LoadSuite(const char* name = "perft-suite.epd") {
  std::vector<SuitePosition> suite;
  // A file that cannot be opened gives an empty suite, which the size check in RunSuiteRows turns
  // into a failure.
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    SuitePosition position;
    std::getline(fields, position.fen, ';');
    while (position.fen.size() && position.fen.back() == ' ') position.fen.pop_back();
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      // Both numbers must be read or the field is skipped: "D2 400 " stores 400 under depth 2. The
      // local is unsigned long long because %llu requires that type.
      if (sscanf(field.c_str(), "D%d %llu", &depth, &count) == 2) position.counts[depth] = count;
    }
    suite.push_back(position);
  }
  return suite;
}

struct SuiteRow {
  int position;  // line of perft-suite.epd: 0 start, 1 Kiwipete, 2..5 positions 3 to 6
  int depth;
};

void RunSuiteRows(const std::vector<SuiteRow>& rows) {
  const std::vector<SuitePosition> suite = LoadSuite();
  ASSERT_EQ(suite.size(), 6u) << "perft-suite.epd should list the six standard positions";
  for (const SuiteRow& row : rows) {
    const SuitePosition& entry = suite[row.position];
    SCOPED_TRACE(entry.fen + " depth " + std::to_string(row.depth));
    // Checked first because at() below throws when the depth has no count.
    ASSERT_TRUE(entry.counts.count(row.depth));
    const std::unique_ptr<BoardContext> board = NewBoard(entry.fen.c_str());
    EXPECT_EQ(Perft(*board, row.depth), entry.counts.at(row.depth));
    // Back at 0 only if each move made in the walk was also taken back.
    EXPECT_EQ(board->position.ply, 0);
  }
}

// Each pair is a position index and a depth, so {1, 4} runs Kiwipete to depth 4.
TEST(Perft, StandardPositions) { RunSuiteRows({{0, 5}, {1, 4}, {2, 5}, {3, 4}, {4, 4}, {5, 4}}); }

// Positions chosen for rules that break easily. Counts computed with npm chess.js 1.4.0 (perft()).
TEST(Perft, RuleEdgePositions) {
  struct Row {
    const char* fen;
    int depth;
    uint64_t nodes;
    // Shown only in the trace of a failing row.
    const char* why;
  };
  const Row rows[] = {
      {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206, "castling through attacked squares"},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", 4, 334705, "queen side allowed with only b1 attacked"},
      {"3rk3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", 4, 155563, "f1 and d1 attacked"},
      {"r3k2r/1b6/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 535627, "rights lost when a corner rook is captured"},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 6, 2822114, "en passant exposing the king along the rank"},
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888, "en passant with a rank pin after the double step"},
      {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467, "en passant next to a bishop"},
      {"8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1", 6, 120563, "en passant capture of the checking pawn"},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838, "promotions with and without capture"},
      {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 5, 266199, "promotion out of check"},
      {"4r1k1/8/8/8/8/3n4/8/R3K3 w Q - 0 1", 4, 22733, "double check: king moves only"},
      {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527, "mates and stalemates in the tree"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fen) + " (" + row.why + ")");
    const std::unique_ptr<BoardContext> board = NewBoard(row.fen);
    EXPECT_EQ(Perft(*board, row.depth), row.nodes);
  }
}

// Every Chess960 position of the table to depth 4: castling rules as data, king and rook lifted
// together, rights lost with a captured rook, attacks a castling rook hid.
TEST(Perft, Chess960Positions) {
  const std::vector<SuitePosition> suite = LoadSuite("chess960-perft.epd");
  ASSERT_GE(suite.size(), 17u);
  for (const SuitePosition& entry : suite) {
    SCOPED_TRACE(entry.fen);
    // Built by hand rather than with NewBoard, so that chess960 is already set when SetupFen runs.
    auto board = std::make_unique<BoardContext>();
    board->chess960 = true;
    SetPieceValues(*board);
    ASSERT_TRUE(SetupFen(*board, entry.fen.c_str()));
    ASSERT_TRUE(entry.counts.count(4));
    EXPECT_EQ(Perft(*board, 4), entry.counts.at(4));
    // Leaf counts alone could miss state that a castling move and its take-back leave out of step,
    // so the board is checked once more after the walk.
    EXPECT_TRUE(PositionIsConsistent(*board));
  }
}

// Several seconds each; the sanitizer job leaves them out.
TEST(DeepPerft, StandardPositions) { RunSuiteRows({{0, 6}, {1, 5}}); }

TEST(DeepPerft, Chess960Positions) {
  for (const SuitePosition& entry : LoadSuite("chess960-perft.epd")) {
    SCOPED_TRACE(entry.fen);
    auto board = std::make_unique<BoardContext>();
    board->chess960 = true;
    SetPieceValues(*board);
    ASSERT_TRUE(SetupFen(*board, entry.fen.c_str()));
    // The map is sorted by depth, so its last key is the deepest one listed; each line of the file
    // needs at least one count.
    const int depth = entry.counts.rbegin()->first;
    EXPECT_EQ(Perft(*board, depth), entry.counts.at(depth)) << "depth " << depth;
  }
}

}  // namespace
