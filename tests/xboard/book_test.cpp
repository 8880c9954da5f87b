// tests/xboard/book_test.cpp — the opening book through the xboard protocol: its options, its moves, a file that is no book.
#include <gtest/gtest.h>
#include <regex>
#include "xboard/protocol_texts.h"
#include "support/book_file.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
const std::vector<BookLine> SmallBook = {{"", "e2e4", 3}, {"", "d2d4", 1}, {"e2e4", "e7e5", 1}};

// The moves of the "move" lines, in order.
std::vector<std::string> EngineMoves(const std::string& out) {
  return Captures(out, std::regex(R"((^|\n)move (\S+))"), 2);
}

}  // namespace

// The options are offered, and a game on a clock plays the book's moves at once, leaving the book at
// the first position not in it; a depth limit ("sd") searches.
TEST(XboardBook, GameMovesComeFromTheBookUntilItEnds) {
  TempDir dir;
  dir.WriteFile("small.bin", BookBytes(SmallBook));
  const std::vector<std::string> setUp = {
      "xboard", "protover 2", "option OwnBook=1", "option BookFile=" + dir.Path() + "/small.bin",
      "new",    "post",       "level 0 0:10 0"};
  struct Case {
    std::vector<std::string> lines;
    std::string move;  // the book's answer; empty: searched
  } cases[] = {
      {{"force", "go"}, ""},                  // any of e2e4, d2d4, drawn by weight
      {{"force", "e2e4", "go"}, "e7e5"},      // Black's book move
      {{"force", "e2e4", "e7e5", "go"}, ""},  // out of the book
      {{"sd 3", "force", "e2e4", "go"}, ""},  // a depth limit: searched (the clock still set)
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    std::vector<std::string> lines = setUp;
    lines.insert(lines.end(), cases[i].lines.begin(), cases[i].lines.end());
    const EngineRun run = RunEngine(lines);
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.output.find("feature option=\"OwnBook -check 0\"\n"), std::string::npos);
    EXPECT_NE(run.output.find("feature option=\"BookFile -file \"\n"), std::string::npos);
    EXPECT_NE(run.output.find("feature option=\"BestBookMove -check 0\"\n"), std::string::npos);
    EXPECT_EQ(run.output.find("tellusererror"), std::string::npos) << run.output;
    const std::vector<std::string> moves = EngineMoves(run.output);
    ASSERT_EQ(moves.size(), 1u) << run.output;
    // A searched move shows its thinking; a book move none.
    const bool thought = std::regex_search(run.output, std::regex(R"(\n\s*\d+\s+-?\d+\s+\d+\s+\d+ )"));
    if (i == 0) {
      EXPECT_TRUE(moves[0] == "e2e4" || moves[0] == "d2d4") << moves[0];
      EXPECT_FALSE(thought) << run.output;
    } else if (!cases[i].move.empty()) {
      EXPECT_EQ(moves[0], cases[i].move);
      EXPECT_FALSE(thought) << run.output;
    } else {
      EXPECT_TRUE(thought) << run.output;
    }
  }
}

// A missing or corrupt file gets one "tellusererror" line, at the option and not again at each new
// game, and the engine plays on by search.
TEST(XboardBook, AFileThatIsNoBookGetsOneErrorAndPlayGoesOn) {
  TempDir dir;
  const std::string good = BookBytes(SmallBook);
  dir.WriteFile("corrupt.bin", good.substr(0, good.size() - 1));
  for (const std::string name : {"missing.bin", "corrupt.bin"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Path() + "/" + name;
    const EngineRun run = RunEngine({"xboard", "protover 2", "option BookFile=" + path, "option OwnBook=1", "new",
                                     "level 0 0:10 0", "new", "level 0 0:10 0", "force", "go"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(CountOf(run.output, "tellusererror book file " + path + " "), 1) << run.output;
    EXPECT_EQ(EngineMoves(run.output).size(), 1u) << run.output;
  }
}

// The settings file turns the book on; an option a client sends wins over the file at every new game.
// An empty file name chooses no file: xboard sends every option back at its value when it restarts an
// engine, the file's empty default among them, and that keeps the settings file's book.
TEST(XboardBook, TheSettingsFileChoosesTheBookAndOptionsWinOverIt) {
  TempDir dir;
  dir.WriteFile("book.bin", BookBytes({{"", "e2e4", 1}}));
  dir.WriteFile("mirvane.ini", "*own_book 1\n*book_file " + dir.Path() + "/book.bin\n");
  struct Case {
    std::vector<std::string> options;
    bool fromBook;
  } cases[] = {{{}, true},
               {{"option OwnBook=0"}, false},
               {{"option OwnBook=1", "option BookFile=", "option BestBookMove=0"}, true}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"xboard", "protover 2", "post"};
    lines.insert(lines.end(), c.options.begin(), c.options.end());
    lines.insert(lines.end(), {"new", "level 0 0:10 0", "force", "go"});
    const EngineRun run = RunEngine(lines, {}, dir.Path());
    ASSERT_TRUE(run.ended);
    const std::vector<std::string> moves = EngineMoves(run.output);
    ASSERT_EQ(moves.size(), 1u) << run.output;
    const bool thought = std::regex_search(run.output, std::regex(R"(\n\s*\d+\s+-?\d+\s+\d+\s+\d+ )"));
    EXPECT_EQ(thought, !c.fromBook) << run.output;
    if (c.fromBook) EXPECT_EQ(moves[0], "e2e4");
  }
}
