// tests/xboard/fuzz_findings_test.cpp — sessions that once crashed, hung or corrupted the position.
#include <gtest/gtest.h>
#include "support/engine_process.h"

namespace {
// One recorded session and what its output must show. Each row becomes one test that runs the
// engine on these lines, then checks exit status, error output and final counters, whichever text
// checks are set.
struct Finding {
  const char* name;
  // With nullptr no file is written, so the run gets an empty directory.
  const char* ini;  // settings file, or nullptr
  // Leaves out "xboard", which the test puts in front of every session.
  std::vector<std::string> lines;
  const char* mustContain;     // or nullptr
  const char* mustNotContain;  // or nullptr
};

// The newline in "\nmove " ties the match to the start of a line, so "Illegal move: e7f6" does not
// pass for a move by the engine.
const Finding findings[] = {
    {"UndoFarBelowZero",
     nullptr,
     {"new", "force", "e2e4", "undo -2147483649", "undo 99999999999", "d2d4"},
     "Undoing move 1.",
     "Illegal move"},
    {"HugePieceValues",
     "* rook_value 99999999999\n* bishop_value_endgame 2147483647\n",
     {"new", "force", "setboard r3k2r/8/8/8/8/8/8/2B1K3 w - - 0 1", "sd 2", "go"},
     "\nmove ",
     nullptr},
    {"HugeClockValues",
     "* time_adjust 2147483647\n",
     {"new", "level 2147483647 5 0", "time 100", "otim 2147483647", "e2e4"},
     "\nmove ",
     nullptr},
    {"HugeResignScore", "* use_resign 1\n* resign_score -99999999999\n", {"new", "sd 1", "e2e4"}, "\nmove ", nullptr},
    {"HugeCastlingIncentive",
     "* castling_incentive 2147483647\n",
     {"new", "force", "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "sd 2", "go"},
     "\nmove ",
     nullptr},
    {"ColourCommandMidGame",
     nullptr,
     {"new", "force", "e2e4", "g8f6", "f1c4", "f6e4", "b1c3", "white", "undo 5", "d2d4"},
     "Undoing move 1. e2-e4",
     "Illegal move"},
    {"SideChangeDropsEnPassant",
     nullptr,
     {"new", "force", "setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "black", "e7f6"},
     "Illegal move: e7f6",
     nullptr},
    {"NoKingCaptureAfterSideChange",
     nullptr,
     {"new", "force", "setboard 4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", "white", "e2e1"},
     nullptr,
     "ERROR"},
    {"QueuedStopCommand", nullptr, {"new", "sd 5", "e2e4", "force", "ping 7"}, "pong 7\n", "\nmove "},
    {"ManyQueensMoveNow",
     nullptr,
     {"new", "force", "setboard K4n2/3q3Q/kQ4Q1/qN4qr/1q2Qq2/2qq1Q1r/1QQ1Q3/2Qq2q1 b - - 0 1", "st 0.2", "go"},
     "\nmove ",
     nullptr},
};

class FuzzFinding : public ::testing::TestWithParam<Finding> {};
}  // namespace

TEST_P(FuzzFinding, EndsCleanlyWithTheCounters) {
  const Finding& f = GetParam();
  TempDir dir;
  if (f.ini) dir.WriteFile("mirvane.ini", f.ini);
  std::vector<std::string> lines{"xboard"};
  lines.insert(lines.end(), f.lines.begin(), f.lines.end());
  EngineRun run = RunEngine(lines, {}, dir.Path(), 20.0);
  // Stops here if the run did not end, since the later checks judge a finished session. Only the
  // last 2000 characters are shown: 2500 start at 500, while for 1500 the unsigned subtraction
  // would wrap and substr would throw, hence the 0.
  ASSERT_TRUE(run.ended) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
  // The null test must come first, as find cannot take a null pointer.
  if (f.mustContain) EXPECT_NE(run.output.find(f.mustContain), std::string::npos) << run.output;
  if (f.mustNotContain) EXPECT_EQ(run.output.find(f.mustNotContain), std::string::npos) << run.output;
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sessions, FuzzFinding, ::testing::ValuesIn(findings),
                         [](const ::testing::TestParamInfo<Finding>& info) { return info.param.name; });
