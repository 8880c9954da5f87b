// tests/xboard/bad_input_test.cpp — input that ends early, over-long lines, NUL bytes, missing numbers, binary noise.
#include <gtest/gtest.h>
#include <random>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {

// Sends the bytes as they are, closes the input and checks the clean end every run must have.
EngineRun RunRaw(const std::string& bytes, double seconds = EngineProcess::DefaultTimeout) {
  EngineProcess engine;
  EngineRun run;
  engine.SendRaw(bytes, seconds);
  engine.CloseInput();
  run.ended = engine.ReadToEnd(seconds);
  run.status = engine.Wait(run.ended ? seconds : 0.0);
  run.output = engine.Output();
  run.errors = engine.Errors();
  EXPECT_TRUE(run.ended) << "the engine did not finish";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string& out = run.output;
  EXPECT_TRUE(out.size() >= Counters.size() && out.substr(out.size() - Counters.size()) == Counters)
      << "no counters 0/0 at the end:\n"
      << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  return run;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}
}  // namespace

class ProtocolEndOfInput : public ::testing::TestWithParam<std::string> {};

// Every case here takes milliseconds; the short deadline keeps a hanging engine from holding the run up.
TEST_P(ProtocolEndOfInput, EndsTheRunWithTheCounters) { RunRaw(GetParam(), 10.0); }

INSTANTIATE_TEST_SUITE_P(Anywhere, ProtocolEndOfInput,
                         ::testing::Values(std::string(), "xboard", "xboard\n", "xboard\nnew\n", "xboard\nnew\nedit\n",
                                           "xboard\nnew\nedit\nKe1\nc\n", "xboard\nnew\nedit\nKe", "new\nsd\n",
                                           "new\nsd 3", "sd 3\n", "xboard\nprotover 2\n", "new\nsetboard",
                                           "new\nsetboard 4k3/8/8", "new\nforce\ne2e4\n", "new\nundo 2\n",
                                           "new\nsd 3\ne2e4\n", "new\nsd 3\ne2e4", "xboard\nnew\nanalyze\n",
                                           "new\ngo\n", "ping", "level 40 5", "new\nforce\ne2e4\nundo\nundo\nundo\n"));

TEST(ProtocolBadInput, ALastLineWithoutNewlineIsStillRead) {
  EXPECT_EQ(RunRaw("xboard\nping 5").output, XboardStart + "pong 5\n" + Counters);
}

TEST(ProtocolBadInput, TheTailOfALineLongerThan255CharactersIsDropped) {
  // Nothing past the 255th character is a command: not a "ping", not a "quit", not a move.
  const std::string first = "ping 1" + std::string(249, ' ');
  ASSERT_EQ(first.size(), 255u);
  EXPECT_EQ(RunRaw("xboard\n" + first + "ping 2\nping 3\n").output, XboardStart + "pong 1\npong 3\n" + Counters);
  EXPECT_EQ(RunRaw("xboard\nname " + std::string(250, 'x') + "quit\nping 4\n").output,
            XboardStart + "# opponent's name is " + std::string(250, 'x') + "\npong 4\n" + Counters);
  const std::string game = RunRaw("xboard\nnew\nforce\n" + std::string(255, ' ') + "e2e4\nundo\n").output;
  EXPECT_NE(game.find("ERROR: no moves to take back\n"), std::string::npos) << game;
  // A line of exactly 255 characters keeps its newline apart: the next line is read as it is.
  EXPECT_EQ(RunRaw("xboard\n" + first + "\nping 4\n").output, XboardStart + "pong 1\npong 4\n" + Counters);
}

TEST(ProtocolBadInput, ATenThousandCharacterLineIsOneLine) {
  // A word without any command character is taken for a move: refused once, shown by its first 100 characters.
  EXPECT_EQ(RunRaw("xboard\nnew\n" + std::string(10000, 'a') + "\nping 1\n").output,
            XboardStart + NewGameText() + "Illegal move: " + std::string(100, 'a') + "\n" + "pong 1\n" + Counters);
  // An unknown command after the first move, with bytes that are no text: one line, '?' for each of them.
  EXPECT_EQ(RunRaw("xboard\nnew\nforce\ne2e4\nx\x01\x1b" + std::string(10000, 'y') + "\nping 1\n").output,
            XboardStart + NewGameText() + "Error (unknown command): x??" + std::string(97, 'y') + "\npong 1\n" +
                Counters);
  // Command characters: unknown words, silent before the first move.
  EXPECT_EQ(RunRaw("xboard\n" + std::string(10000, 'x') + "\nping 1\n").output, XboardStart + "pong 1\n" + Counters);
  // Blank lines hold an empty move word: an error each, except the first one after "new".
  EXPECT_EQ(RunRaw("xboard\nnew\n" + std::string(10000, ' ') + "\n" + std::string(10000, '\t') + "\nping 1\n").output,
            XboardStart + NewGameText() + "Error: (move required)\n" + "pong 1\n" + Counters);
}

TEST(ProtocolBadInput, NulBytesEndTheLineAsTheEngineSeesIt) {
  std::string nulLine(200, '\0');
  const std::string out = RunRaw("xboard\n" + nulLine + "\nping 1\nping 7" + std::string(1, '\0') + "garbage\n").output;
  EXPECT_NE(out.find("pong 1\npong 7\n" + Counters), std::string::npos) << out;
  EXPECT_EQ(out.substr(0, XboardStart.size()), XboardStart);
  // After a game started, too.
  const std::string game = RunRaw("xboard\nnew\n" + nulLine + "\n" + nulLine + "\nping 2\n").output;
  EXPECT_NE(game.find("pong 2\n" + Counters), std::string::npos) << game;
}

TEST(ProtocolBadInput, MissingOrMalformedNumbersChangeNothing) {
  // The input stays open until the move is out: a closed input would cut the search short.
  const std::string out = RunEngine({"xboard",     "post",   "new",        "sd 2",     "sd",        "sd q",
                                     "sd -",       "st",     "st abc",     "st -",     "st .",      "time",
                                     "time x",     "otim",   "otim q",     "level",    "level x y", "level 40",
                                     "level 40 x", "memory", "memory abc", "undo abc", "undo",      "ping 1",
                                     "e2e4",       "ping 2"})
                              .output;
  const std::string head = XboardStart + NewGameText() +
                           "# depth set to 2\n# ERROR: no moves to take back\n"
                           "# ERROR: no moves to take back\npong 1\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  // The depth and the budget of "sd 2" still hold.
  EXPECT_EQ(Iterations(out), 2) << out;
  EXPECT_EQ(MoveLines(out).size(), 1u);
  EXPECT_EQ(After(out, "\nmove " + MoveLines(out)[0] + "\n"), "pong 2\n" + Counters);
}

TEST(ProtocolBadInput, PingEchoesItsTokenAsWritten) {
  EXPECT_EQ(RunRaw("xboard\nping\nping abc\nping 12abc\nping 007\nping 99999999999\nping -3\n").output,
            XboardStart + "pong \npong abc\npong 12abc\npong 007\npong 99999999999\npong -3\n" + Counters);
}

TEST(ProtocolBadInput, OutOfRangeNumbersEndCleanly) {
  // Huge, negative and odd clock values; the depth limit keeps the searches short. Each game's take-back is
  // sent once its move is out.
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "new", "level 0 0 0", "level -5 -5", "otim -100", "otim 99999999999999",
                               "memory 99999999999999", "memory -99999999999", "sd 2", "time -5", "e2e4", "ping 1"},
                              "pong 1\n"));
  for (const char* clock :
       {"st 99999999999999999999", "time 99999999999999", "st -3", "level 99999999999 99999999999"}) {
    const size_t from = engine.Output().size();
    ASSERT_TRUE(engine.Converse({"undo 2", "sd 2", clock, "e2e4", "ping 2"}, "pong 2\n")) << clock;
    EXPECT_EQ(engine.Output().substr(from, 20), "# Undoing move 1... ") << clock;
  }
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(MoveLines(engine.Output()).size(), 5u) << engine.Output();
  EXPECT_EQ(After(engine.Output().substr(engine.Output().size() - 100), "pong 2\n"), Counters);
  EXPECT_EQ(engine.Errors(), "");
}

TEST(ProtocolBadInput, BinaryNoiseNeverCrashesOrHangs) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 random(seed);
    std::string noise;
    for (int i = 0; i < 20000; i++) noise += char(random() & 0xff);
    // A depth of 1 keeps any search that the noise might start short. The words that end the run, read the
    // following lines as pieces or start an endless analysis are taken out.
    std::string input = "xboard\nnew\nsd 1\n" + noise + "\nping 99\n";
    for (size_t at = input.find("quit"); at != std::string::npos; at = input.find("quit")) input[at] = 'Q';
    for (size_t at = input.find("exit"); at != std::string::npos; at = input.find("exit")) input[at] = 'E';
    for (size_t at = input.find("edit"); at != std::string::npos; at = input.find("edit")) input[at] = 'E';
    for (size_t at = input.find("analyze"); at != std::string::npos; at = input.find("analyze")) input[at] = 'A';
    EngineRun run = RunRaw(input);
    EXPECT_NE(run.output.find("pong 99\n" + Counters), std::string::npos) << "seed " << seed;
  }
}

// What a line shows back of the GUI's bytes is printable ASCII only: a byte of 0x80 or above, say of
// a UTF-8 character that the 100-character limit may cut in two, is a '?' like a control byte. The
// UCI front end echoes by the same rule.
struct EchoCase {
  std::string input;  // sent after the session's start
  std::string shown;  // the line that shows it back
};

class ProtocolEchoBytes : public ::testing::TestWithParam<EchoCase> {};

TEST_P(ProtocolEchoBytes, AreAsciiOrQuestionMarks) {
  const bool uci = GetParam().input.compare(0, 4, "uci\n") == 0;
  EngineProcess engine;
  ASSERT_TRUE(engine.SendRaw(GetParam().input + (uci ? "\nisready\n" : "\nping 1\n")));
  ASSERT_TRUE(engine.WaitFor(uci ? "readyok\n" : "pong 1\n")) << engine.Output();
  const std::string& out = engine.Output();
  EXPECT_NE(out.find("\n" + GetParam().shown + "\n"), std::string::npos) << out;
  for (unsigned char c : out) EXPECT_LT(c, 0x80) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProtocolEchoBytes,
    ::testing::Values(EchoCase{"xboard\nnew\nforce\ne2e4\nx\xc3\xa9t\xff", "Error (unknown command): x??t?"},
                      EchoCase{"xboard\nnew\n\xc3\xa9\x80", "Illegal move: ???"},
                      EchoCase{"xboard\nvariant \xe2\x99\x9e", "Error (unsupported variant):???"},
                      EchoCase{"uci\n\xc3\xa9t\xe9", "info string unknown command: ??t?"},
                      EchoCase{"uci\nsetoption name \xc3\xa9 value 1", "info string no such option: ??"}));
