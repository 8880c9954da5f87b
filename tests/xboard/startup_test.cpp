// tests/xboard/startup_test.cpp — banner, prompt, end of input, quit, the interrupt signal and the hash options.
#include <csignal>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

TEST(ProtocolStartup, InputClosedAtOnceGivesBannerPromptCountersAndStatusZero) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Started());
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  // No command came, so there was nothing to set up for.
  EXPECT_EQ(engine.Output(), Banner + Counters);
  EXPECT_EQ(engine.Errors(), "");
}

TEST(ProtocolStartup, TheFirstCommandFindsTheEngineSetUpAsForANewGame) {
  EngineRun run = RunEngine({});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.output, Banner + ConsoleNewGameText() + Counters);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(ProtocolStartup, QuitSaysFarewellAndSkipsTheCounters) {
  EngineRun run = RunEngine({"quit", "ping 1"});
  ASSERT_TRUE(run.ended);
  // The prompt comes after the line is read, before its output.
  EXPECT_EQ(run.output, Banner + Prompt + Farewell);
  EXPECT_EQ(run.status, 0);
}

TEST(ProtocolStartup, ExitEndsLikeQuit) {
  EngineRun run = RunEngine({"xboard", "exit"});
  EXPECT_EQ(run.output, XboardStart + Farewell);
  EXPECT_EQ(run.status, 0);
}

TEST(ProtocolStartup, InterruptSignalChangesNothing) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Started());
  ASSERT_TRUE(engine.WaitFor(Banner));
  engine.Signal(SIGINT);
  ASSERT_TRUE(engine.Send("xboard"));
  ASSERT_TRUE(engine.WaitFor("feature done=0\n"));
  ASSERT_TRUE(engine.Send("post"));
  engine.Signal(SIGINT);
  engine.Signal(SIGINT);
  ASSERT_TRUE(engine.Send("ping 3"));
  ASSERT_TRUE(engine.WaitFor("pong 3\n"));
  // Also in the middle of a search.
  ASSERT_TRUE(engine.Send("new"));
  ASSERT_TRUE(engine.Send("sd 5"));
  ASSERT_TRUE(engine.Send("e2e4"));
  engine.Signal(SIGINT);
  ASSERT_TRUE(engine.WaitFor("\nmove "));
  engine.Signal(SIGINT);
  ASSERT_TRUE(engine.Send("ping 4"));
  ASSERT_TRUE(engine.WaitFor("pong 4\n"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string start = XboardStart + "pong 3\n" + NewGameText() + "# depth set to 5\n";
  EXPECT_EQ(engine.Output().substr(0, start.size()), start);
  EXPECT_EQ(ThinkingLines(engine.Output()).back().depth, 5);
  EXPECT_EQ(MoveLines(engine.Output()).size(), 1u);
  EXPECT_EQ(After(engine.Output(), "pong 4\n"), Counters);
  EXPECT_EQ(engine.Errors(), "");
}

// The hash options are seen in the table set-up that "new" prints.
struct HashCase {
  std::vector<std::string> args;
  std::vector<std::string> lines;  // sent before "new"
  int bits;
};

void PrintTo(const HashCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.args) << " " << ::testing::PrintToString(c.lines);
}

class ProtocolHashOption : public ::testing::TestWithParam<HashCase> {};

TEST_P(ProtocolHashOption, SizesTheTableAtNew) {
  const HashCase& c = GetParam();
  std::vector<std::string> lines{"xboard"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  lines.push_back("new");
  EngineRun run = RunEngine(lines, c.args);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  // The start-up table comes before any "memory": from the option, or 19 bits where the cases with
  // "memory" lines give none.
  const bool optionGiven = !c.args.empty() && c.args[0].rfind("-hash-", 0) == 0;
  const int startBits = c.lines.empty() || optionGiven ? c.bits : 19;
  EXPECT_EQ(run.output, XboardStartWith(ConsoleNewGameText(startBits)) + NewGameText(c.bits) + Counters);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ProtocolHashOption,
    ::testing::Values(HashCase{{}, {}, 19}, HashCase{{"-hash-3"}, {}, 16}, HashCase{{"-hash-6"}, {}, 17},
                      HashCase{{"-hash-12"}, {}, 18}, HashCase{{"-hash-22"}, {}, 20}, HashCase{{"-hash-32"}, {}, 19},
                      HashCase{{"-hash-82"}, {}, 22}, HashCase{{"-hash-164"}, {}, 23},
                      // The argument after an option is skipped unseen, so the second option here is never read.
                      HashCase{{"-hash-32", "-hash-3"}, {}, 19}, HashCase{{"-hash-3", "X", "-hash-82"}, {}, 22},
                      HashCase{{"-hash-6", "-hash-12", "-hash-22"}, {}, 20},
                      // Unknown or misspelt options are ignored, and then "memory" still works.
                      HashCase{{"-hash-64"}, {}, 19}, HashCase{{"-HASH-3"}, {}, 19}, HashCase{{"-hash-3x"}, {}, 19},
                      HashCase{{"hash-3", "-hash"}, {"memory 3"}, 17},
                      // After a recognised option "memory" changes nothing, whatever its number.
                      HashCase{{"-hash-6"}, {"memory 3"}, 17}, HashCase{{"-hash-6"}, {"memory 164"}, 17},
                      HashCase{{"-hash-164"}, {"memory 17"}, 23},
                      // "memory" builds the largest table that fits in its megabytes (2^20 bytes), each entry counted
                      // at 20 bytes: 10 MB hold 2^19 entries exactly; below 1 MB counts as 1.
                      HashCase{{}, {"memory 10"}, 19}, HashCase{{}, {"memory 9"}, 18}, HashCase{{}, {"memory 1"}, 15},
                      HashCase{{}, {"memory 0"}, 15}, HashCase{{}, {"memory -4"}, 15}, HashCase{{}, {"memory 17"}, 19},
                      HashCase{{}, {"memory 26"}, 20}, HashCase{{}, {"memory 49"}, 21}, HashCase{{}, {"memory 64"}, 21},
                      HashCase{{}, {"memory 80"}, 22}, HashCase{{}, {"memory 256"}, 23},
                      HashCase{{}, {"memory 3", "memory 256"}, 23}, HashCase{{}, {"memory 12", "memory"}, 19},
                      HashCase{{}, {"memory 12", "memory lots"}, 19}));

// "memory 64" builds a table of 2^21 entries (32 MB): the whole engine stays within 64 MB.
TEST(ProtocolStartup, Memory64StaysWithin64Megabytes) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "memory 64", "new", "sd 4", "go", "ping 1"}, "pong 1\n"));
  EXPECT_NE(engine.Output().find("(2097152 entries * 16) --> 33554432 bytes"), std::string::npos) << engine.Output();
  const long resident = engine.ResidentKilobytes();
  EXPECT_GT(resident, 32 << 10);
  EXPECT_LT(resident, 64 << 10);
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
}

TEST(ProtocolStartup, MemoryTakesEffectAtTheNextNewGame) {
  EngineRun run = RunEngine({"xboard", "new", "memory 3", "ping 1", "new"});
  EXPECT_EQ(run.output, XboardStart + NewGameText(19) + "pong 1\n" + NewGameText(17) + Counters);
}

// The manual's examples of "memory" are what the engine builds: each one, run through the engine.
TEST(ProtocolStartup, TheManualsMemoryExamplesAreTheTablesBuilt) {
  std::ifstream page(TEST_DATA_DIR "/../../doc/mirvane.6");
  ASSERT_TRUE(page.good());
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  static const std::regex example(R"(\\fBmemory (\d+)\\fP gives 2\^(\d+) entries)");
  int examples = 0;
  for (std::sregex_iterator m(text.begin(), text.end(), example), end; m != end; ++m, examples++) {
    const std::string megabytes = (*m)[1];
    const int bits = std::stoi((*m)[2]);
    // The table built by the new game after "memory", not the one set up before "xboard".
    const std::string out = After(RunEngine({"xboard", "memory " + megabytes, "new"}).output, "feature done=0\n");
    char built[96];
    snprintf(built, sizeof(built), "(%lu entries * 16) --> %lu bytes\n", 1ul << bits, 16ul << bits);
    EXPECT_EQ(CountOf(out, built), 1) << "memory " << megabytes << "\n" << out;
  }
  EXPECT_GE(examples, 3) << "the manual gives no examples of memory";
}
