// tests/xboard/command_loop_test.cpp — the command loop through pipes: replies, prompts, unknown words, depth, sides, ICS lines.
#include <algorithm>
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {

// The whole output of an xboard session with these lines after "xboard", without the start and the counters;
// fails the test when the start, the end or the exit status is not as it must be.
std::string XboardSession(const std::vector<std::string>& lines, const std::vector<std::string>& args = {},
                          const std::string& dir = "") {
  std::vector<std::string> all{"xboard", "post"};
  all.insert(all.end(), lines.begin(), lines.end());
  EngineRun run = RunEngine(all, args, dir);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string& out = run.output;
  EXPECT_EQ(out.substr(0, XboardStart.size()), XboardStart);
  if (out.size() < XboardStart.size() + Counters.size() ||
      out.compare(out.size() - Counters.size(), Counters.size(), Counters) != 0) {
    ADD_FAILURE() << "no counter lines at the end:\n" << out;
    return out;
  }
  return out.substr(XboardStart.size(), out.size() - XboardStart.size() - Counters.size());
}

bool Contains(const std::vector<std::string>& set, const std::string& s) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

const std::vector<std::string> WhiteFirstMoves{"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                               "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
const std::vector<std::string> BlackFirstMoves{"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                               "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                               "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};
}  // namespace

TEST(ProtocolCommandLoop, ProtoverListsTheFeaturesInOrder) {
  EXPECT_EQ(XboardSession({"protover 2"}),
            "feature colors=1\n"
            "feature myname=\"MirVane 1.20wb QT by T.Kolsted\"\n"
            "feature time=1\n"
            "feature pause=0\n"
            "feature sigint=0\n"
            "feature sigterm=0\n"
            "feature reuse=0\n"
            "feature draw=1\n"
            "feature random=0\n"
            "feature variants=\"normal,fischerandom\"\n"
            "feature setboard=1\n"
            "feature ping=1\n"
            "feature ics=1\n"
            "feature memory=1\n"
            "feature name=1\n"
            "feature analyze=1\n"
            "feature nps=1\n"
            "feature smp=1\n"
            "feature exclude=1\n"
            "feature option=\"MultiPV -spin 1 1 64\"\n"
            "feature option=\"OwnBook -check 0\"\n"
            "feature option=\"BookFile -file \"\n"
            "feature option=\"BestBookMove -check 0\"\n"
            "feature option=\"UCI_LimitStrength -check 0\"\n"
            "feature option=\"UCI_Elo -spin 1600 800 1600\"\n"
            "feature done=1\n");
}

TEST(ProtocolCommandLoop, PromptFollowsEveryReadLineUntilXboardAndNotAnEmptyLine) {
  EngineRun run = RunEngine({"ping 1", "", "ping 2", "xboard", "post", "ping 3", "", "ping 4"});
  EXPECT_EQ(run.output, Banner + ConsoleNewGameText() + Prompt + "pong 1\n" + Prompt + "pong 2\n" + Prompt +
                            "\nfeature done=0\n" + "pong 3\npong 4\n" + Counters);
  EXPECT_EQ(run.status, 0);
}

// Lines that print a fixed reply, or nothing, in xboard mode.
struct ReplyCase {
  std::vector<std::string> lines;
  std::string reply;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.lines); }

class ProtocolFixedReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ProtocolFixedReply, IsPrintedExactly) { EXPECT_EQ(XboardSession(GetParam().lines), GetParam().reply); }

INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolFixedReply,
    ::testing::Values(ReplyCase{{"ping 7"}, "pong 7\n"}, ReplyCase{{"ping -3"}, "pong -3\n"},
                      ReplyCase{{"ping 1", "ping 2", "ping 1"}, "pong 1\npong 2\npong 1\n"}, ReplyCase{{""}, ""},
                      ReplyCase{{"", "", "ping 5", ""}, "pong 5\n"}, ReplyCase{{"variant normal"}, ""},
                      ReplyCase{{"variant suicide"}, "Error (unsupported variant):suicide\n"},
                      ReplyCase{{"variant fischerandom"}, ""},
                      ReplyCase{{"variant crazyhouse"}, "Error (unsupported variant):crazyhouse\n"},
                      ReplyCase{{"sd 4"}, "# depth set to 4\n"}, ReplyCase{{"sd 1"}, "# depth set to 1\n"},
                      // Depths outside 1..80 are clamped, and the stored value is printed.
                      ReplyCase{{"sd 0"}, "# depth set to 1\n"}, ReplyCase{{"sd -5"}, "# depth set to 1\n"},
                      ReplyCase{{"sd 80"}, "# depth set to 80\n"}, ReplyCase{{"sd 81"}, "# depth set to 80\n"},
                      ReplyCase{{"sd 200"}, "# depth set to 80\n"},
                      ReplyCase{{"sd 99999999999999"}, "# depth set to 80\n"}, ReplyCase{{"sd"}, ""},
                      ReplyCase{{"sd x"}, ""}, ReplyCase{{"name Bob Smith"}, "# opponent's name is Bob\n"},
                      // The rest of the line keeps its own newline, so an empty line follows.
                      ReplyCase{{"told hello there"}, "tellics kibitz hello there\n\ntellics draw\n"},
                      ReplyCase{{"ics chess.server", "name Bob"},
                                "# opponent's name is Bob\ntellics say Mirvane is playing Bob\n"},
                      ReplyCase{{"ics chess.server", "ics -", "name Bob"}, "# opponent's name is Bob\n"},
                      ReplyCase{{"ics -", "name Bob"}, "# opponent's name is Bob\n"},
                      // Notifications and settings without a reply.
                      ReplyCase{{"whispered x",
                                 "heardkibitz y",
                                 "heardshout z",
                                 "heardsshout w",
                                 "rating 1800 1700",
                                 "easy",
                                 "hard",
                                 "accepted setboard",
                                 "computer",
                                 "otim 100",
                                 "post",
                                 "nopost",
                                 "rejected x",
                                 "random",
                                 "level 40 5 0",
                                 "time 3000",
                                 "st 5",
                                 "?",
                                 "result 1-0 {x}",
                                 "white",
                                 "black",
                                 "force"},
                                ""},
                      // Unknown words are silent before the first move.
                      ReplyCase{{"foo", "bk", "usermove e2e4", "e2e4 next"}, ""}));

// "quit" ends the process at once: no counters follow.
TEST(ProtocolCommandLoop, QuitInIcsModeAlsoTellsTheServer) {
  EngineRun run = RunEngine({"xboard", "post", "ics fics", "quit"});
  EXPECT_EQ(run.output, XboardStart + Farewell + "tellics say mirvane terminating!\n");
  EXPECT_EQ(run.status, 0);
}

TEST(ProtocolCommandLoop, UnknownWordsAreErrorsOnceAMoveWasPlayed) {
  // A line holding a character of "ijklmopstuvwxyz90" is no move, even when its first word is one.
  EXPECT_EQ(XboardSession({"new", "force", "foo", "e2e4 next", "bk", "e2e4", "foo", "e2e4 next", "bk", "e7e4", "hhh"}),
            NewGameText() +
                "Error (unknown command): foo\n"
                "Error (unknown command): e2e4\n"
                "Error (unknown command): bk\n"
                "Illegal move: e7e4\n"
                "Illegal move: hhh\n");
}

TEST(ProtocolCommandLoop, SdLimitsTheSearchDepth) {
  const std::string out = XboardSession({"new", "sd 4", "e2e4"});
  const std::string head = NewGameText() + "# depth set to 4\n";
  ASSERT_EQ(out.substr(0, head.size()), head);
  int depth = 0;
  for (const auto& line : ThinkingLines(out)) {
    // Each iteration in turn, the next one starting where the last ended.
    EXPECT_TRUE(line.depth == depth || line.depth == depth + 1) << out;
    depth = line.depth;
  }
  EXPECT_EQ(depth, 4) << out;
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(Contains(BlackFirstMoves, moves[0])) << moves[0];
  // The move line is the last thing the turn prints.
  EXPECT_EQ(After(out, "\nmove "), moves[0] + "\n");
}

TEST(ProtocolCommandLoop, ClampedAndMalformedDepthsStillEndInAMove) {
  // A depth of 0 becomes 1; a depth that is no number leaves the one before.
  for (const char* sd : {"sd 0", "sd -5"}) {
    const std::string out = XboardSession({"new", sd, "e2e4"});
    EXPECT_EQ(Iterations(out), 1) << sd << "\n" << out;
    EXPECT_EQ(MoveLines(out).size(), 1u) << sd;
  }
  for (const char* bad : {"sd", "sd x", "sd +"}) {
    const std::string out = XboardSession({"new", "sd 2", bad, "e2e4"});
    EXPECT_EQ(Iterations(out), 2) << bad << "\n" << out;
    EXPECT_EQ(MoveLines(out).size(), 1u) << bad;
  }
}

TEST(ProtocolCommandLoop, NewThenAMoveWordGetsTheEngineReply) {
  const std::string out = XboardSession({"new", "e2e4"});
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  EXPECT_TRUE(Contains(BlackFirstMoves, moves[0])) << moves[0];
  EXPECT_EQ(out.substr(0, NewGameText().size()), NewGameText());
}

TEST(ProtocolCommandLoop, GoAsFirstCommandFindsTheEngineSetUpAndPlaysWhite) {
  const std::string out = RunEngine({"go"}).output;
  const std::string head = Banner + ConsoleNewGameText() + Prompt;
  ASSERT_EQ(out.substr(0, head.size()), head);
  // The set-up is not repeated at the first "go".
  EXPECT_EQ(CountOf(out, ConsoleNewGameText()), 1);
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  EXPECT_TRUE(Contains(WhiteFirstMoves, moves[0])) << moves[0];
}

TEST(ProtocolCommandLoop, ForceOnlyPlaysTheMovesAndGoMakesTheEngineTakeTheSideToMove) {
  EngineProcess engine;
  for (const char* line : {"xboard", "post", "new", "force", "e2e4", "e7e5", "g1f3", "ping 1", "sd 2", "go"})
    ASSERT_TRUE(engine.Send(line));
  ASSERT_TRUE(engine.WaitFor("\nmove ")) << engine.Output();
  ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("\nmove ") + 1));
  // Undo reports the engine's move with Black's three dots: the engine took Black, the side to move.
  ASSERT_TRUE(engine.Send("undo"));
  // The input stays open until the second search has played: a closed input would cut it short.
  ASSERT_TRUE(engine.Converse({"ping 2"}, "pong 2\n"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string& out = engine.Output();
  const std::string head = XboardStart + NewGameText() + "pong 1\n# depth set to 2\n";
  ASSERT_EQ(out.substr(0, head.size()), head) << out;
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 2u) << out;
  const std::string& m = moves[0];
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(Iterations(out.substr(0, out.find("Undoing"))), 2) << out;
  // After the undo the engine has Black with Black to move, so it searches again.
  const std::string undo = "# Undoing move 2... " + m.substr(0, 2) + "-" + m.substr(2, 2) + " \n";
  const std::string capture = "# Undoing move 2... " + m.substr(0, 2) + "x" + m.substr(2, 2) + " \n";
  const std::string rest = After(out, "\nmove " + m + "\n");
  EXPECT_TRUE(rest.rfind(undo, 0) == 0 || rest.rfind(capture, 0) == 0) << rest;
  EXPECT_EQ(MoveLines(rest).size(), 1u) << rest;
}

TEST(ProtocolCommandLoop, A2a3IsAMoveLikeAnyOther) {
  EXPECT_EQ(XboardSession({"new", "force", "a2a3", "a7a6", "a3a4", "undo 3"}),
            NewGameText() + "# Undoing move 2. a3-a4 \n# Undoing move 1... a7-a6 \n# Undoing move 1. a2-a3 \n");
  // A client opening 1.a3 for its side: the engine answers as Black.
  const std::string out = XboardSession({"new", "force", "a2a3", "sd 2", "go"});
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  EXPECT_TRUE(Contains(BlackFirstMoves, moves[0])) << moves[0];
  EXPECT_EQ(out.find("Illegal"), std::string::npos) << out;
}

TEST(ProtocolCommandLoop, IcsModeWhispersEveryEngineMove) {
  const std::string out = XboardSession({"ics chess.server", "new", "sd 2", "e2e4", "ics -", "d2d4"});
  const std::string head = NewGameText() + "tellics say Thanks for playing me!\n# depth set to 2\n";
  ASSERT_EQ(out.substr(0, head.size()), head);
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 2u) << out;
  const std::string first = moves[0];
  const std::string text = " " + first.substr(0, 2) + "-" + first.substr(2, 2) + " ";
  EXPECT_NE(out.find("\nmove " + first + "\ntellics whisper kibitz " + text + "\n"), std::string::npos) << out;
  // Thinking is whispered, figure by figure, while ICS mode lasts; afterwards plain lines again.
  EXPECT_NE(out.find("tellics whisper kibitz  1 tellics whisper kibitz "), std::string::npos);
  EXPECT_NE(out.find("tellics whisper kibitz  2 tellics whisper kibitz "), std::string::npos);
  const std::string afterOff = After(out, "\nmove " + first + "\n");
  EXPECT_EQ(CountOf(After(afterOff, "\n"), "tellics"), 0) << afterOff;
  EXPECT_EQ(Iterations(afterOff), 2);
}

// Commands that arrive while the engine thinks. Here they are already waiting when the search starts.
struct DuringSearchCase {
  std::vector<std::string> lines;  // sent right after the move that starts the search
  std::string tail;                // what the session ends with
  int moveLines;                   // "move" lines in the whole session
};

void PrintTo(const DuringSearchCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.lines); }

class ProtocolDuringSearch : public ::testing::TestWithParam<DuringSearchCase> {};

TEST_P(ProtocolDuringSearch, IsHandledAndTheEngineGoesOn) {
  const DuringSearchCase& c = GetParam();
  std::vector<std::string> lines{"xboard", "post", "new", "sd 5", "e2e4"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  // A short deadline: an engine that never gets to the waiting line must not hold the run up for long.
  EngineRun run = RunEngine(lines, {}, "", 3.0);
  ASSERT_TRUE(run.ended) << "the engine never got to the waiting lines; it printed " << ThinkingLines(run.output).size()
                         << " thinking lines and " << MoveLines(run.output).size() << " move lines";
  EXPECT_EQ(run.status, 0);
  const std::string head = XboardStart + NewGameText() + "# depth set to 5\n";
  EXPECT_EQ(run.output.substr(0, head.size()), head);
  ASSERT_GE(run.output.size(), c.tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - c.tail.size()), c.tail) << run.output;
  EXPECT_EQ(int(MoveLines(run.output).size()), c.moveLines) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolDuringSearch,
    ::testing::Values(
        // These stop the search without a move and are then handled.
        DuringSearchCase{{"force", "ping 1"}, "pong 1\n" + Counters, 0},
        DuringSearchCase{{"result 1-0 {White wins}", "ping 1"}, "pong 1\n" + Counters, 0},
        DuringSearchCase{{"undo", "ping 1"}, "# Undoing move 1. e2-e4 \npong 1\n" + Counters, 0},
        DuringSearchCase{{"remove", "ping 1"}, "# Undoing move 1. e2-e4 \npong 1\n" + Counters, 0},
        DuringSearchCase{{"new", "ping 1"}, NewGameText() + "pong 1\n" + Counters, 0},
        DuringSearchCase{{"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "ping 1"}, "pong 1\n" + Counters, 0},
        DuringSearchCase{{"exit", "ping 1"}, Farewell, 0}, DuringSearchCase{{"quit", "ping 1"}, Farewell, 0},
        // These wait until the move is out.
        DuringSearchCase{{"ping 2"}, "pong 2\n" + Counters, 1},
        DuringSearchCase{{"?", "ping 3"}, "pong 3\n" + Counters, 1}));

// The same commands sent while a long search runs, as a GUI sends them.
TEST(ProtocolCommandLoop, CommandsSentDuringALongSearchAreHandledAtOnce) {
  struct Case {
    const char* command;
    bool moves;
  };
  for (const Case& c : {Case{"?", true}, Case{"force", false}, Case{"new", false}}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "sd 40", "e2e4"}, "\n 2 ")) << c.command;
    // The search has begun its second iteration and has far to go.
    if (!engine.Converse({c.command, "ping 5"}, "pong 5\n", 3.0)) {
      ADD_FAILURE() << c.command << ": the engine never got to the ping; it printed "
                    << ThinkingLines(engine.Output()).size() << " thinking lines";
      continue;
    }
    EXPECT_EQ(MoveLines(engine.Output()).size(), c.moves ? 1u : 0u) << c.command;
    engine.CloseInput();
    ASSERT_TRUE(engine.ReadToEnd(3.0)) << c.command;
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_EQ(After(engine.Output(), "pong 5\n"), Counters);
  }
}

// Whether a search shows thinking lines follows from what the client said before it: GUIs that send
// "xboard" without "protover" read every line as a move or a result and get lines only after "post".
struct ThinkingDefaultCase {
  std::vector<std::string> lines;
  bool shown;
};

class ProtocolThinkingDefault : public ::testing::TestWithParam<ThinkingDefaultCase> {};

TEST_P(ProtocolThinkingDefault, FollowsProtoverAndPost) {
  std::vector<std::string> lines = GetParam().lines;
  lines.insert(lines.end(), {"sd 2", "go"});
  const std::string out = RunEngine(lines).output;
  ASSERT_EQ(MoveLines(out).size(), 1u) << out;
  EXPECT_EQ(!ThinkingLines(out).empty(), GetParam().shown) << out;
}

INSTANTIATE_TEST_SUITE_P(Sessions, ProtocolThinkingDefault,
                         ::testing::Values(ThinkingDefaultCase{{"xboard", "protover 2", "new"}, true},
                                           ThinkingDefaultCase{{"xboard", "protover 3", "new"}, true},
                                           ThinkingDefaultCase{{"xboard", "new"}, false},
                                           ThinkingDefaultCase{{"xboard", "protover 1", "new"}, false},
                                           ThinkingDefaultCase{{"xboard", "post", "new"}, true},
                                           ThinkingDefaultCase{{"xboard", "new", "post"}, true},
                                           ThinkingDefaultCase{{"xboard", "protover 2", "nopost", "new"}, false},
                                           ThinkingDefaultCase{{"xboard", "nopost", "protover 2", "new"}, false},
                                           ThinkingDefaultCase{{"post", "xboard", "new"}, true},
                                           ThinkingDefaultCase{{"new"}, true},
                                           ThinkingDefaultCase{{"new", "nopost"}, false}));

// A "protover" after the first search changes nothing: that search already showed what the client gets.
TEST(ProtocolCommandLoop, ProtoverAfterTheFirstSearchKeepsTheLinesQuiet) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "new", "sd 2", "go"}, "\nmove "));
  const size_t from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"protover 2", "force", "new", "go"}, "\nmove ")) << engine.Output();
  ASSERT_TRUE(engine.Converse({"ping 1"}, "pong 1\n"));
  EXPECT_NE(engine.Output().find("feature done=1\n", from), std::string::npos);
  EXPECT_TRUE(ThinkingLines(engine.Output()).empty()) << engine.Output();
}

// After "xboard" a GUI reads every line that is no comment as a message: each line the engine prints
// there is a protocol message or a comment, and none is blank. At the console the same texts stay as
// they were.
namespace {
bool IsProtocolLine(const std::string& line) {
  static const std::regex thinking(R"(^ ?\d+ -?\d+ \d+ \d+ .*$)");
  for (const char* start : {"#", "feature ", "pong ", "move ", "Error", "Illegal move", "tellusererror ", "telluser ",
                            "tellics ", "resign", "offer draw", "1-0 {", "0-1 {", "1/2-1/2 {", "game is a draw"})
    if (line.compare(0, strlen(start), start) == 0) return true;
  return std::regex_match(line, thinking);
}

// The lines after the answer to "xboard", up to the counters that end the session.
std::vector<std::string> LinesAfterXboard(const std::string& out) {
  std::string rest = After(out, "\nfeature done=0\n");
  if (rest.size() >= Counters.size() && rest.compare(rest.size() - Counters.size(), Counters.size(), Counters) == 0)
    rest.resize(rest.size() - Counters.size());
  std::vector<std::string> lines;
  std::istringstream in(rest);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

struct ChatterCase {
  const char* ini;  // the settings file, or none
  std::vector<std::string> lines;
  const char* said;  // a text the session says, as a comment in xboard mode; none where all it says is
                     // comments in both modes, with blank lines among them at the console
};

class ProtocolChatter : public ::testing::TestWithParam<ChatterCase> {};

TEST_P(ProtocolChatter, IsCommentedAfterXboardAndPlainAtTheConsole) {
  const ChatterCase& c = GetParam();
  TempDir dir;
  if (c.ini) dir.WriteFile("mirvane.ini", c.ini);
  std::vector<std::string> lines{"xboard", "protover 2"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  const std::string out = RunEngine(lines, {}, dir.Path()).output;
  for (const std::string& line : LinesAfterXboard(out))
    EXPECT_TRUE(IsProtocolLine(line)) << "'" << line << "'\n" << out;
  if (!c.said) return;
  EXPECT_NE(out.find(std::string("\n# ") + c.said + "\n"), std::string::npos) << out;
  // The console: the text as it is (after the prompt where a command says it).
  const std::string console = RunEngine(c.lines, {}, dir.Path()).output;
  EXPECT_NE(console.find(std::string(c.said) + "\n"), std::string::npos) << console;
  EXPECT_EQ(console.find(std::string("# ") + c.said), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ProtocolChatter,
    ::testing::Values(
        ChatterCase{nullptr, {"new"}, "Choosing default transpo 1"},
        ChatterCase{nullptr, {"new"}, "No mirvane.ini file found - setting internal default values."},
        ChatterCase{"*knight_value 410\n*use_resign 1\n*resign_count 3\n",
                    {"new"},
                    "[mirvane] resign count = 3 (default)"},
        ChatterCase{"*knight_value 410\n", {"new"}, "[mirvane] knight value = 410"},
        ChatterCase{nullptr, {"new", "sd 3"}, "depth set to 3"},
        ChatterCase{nullptr, {"new", "name Bob"}, "opponent's name is Bob"},
        ChatterCase{nullptr, {"new", "force", "e2e4", "undo", "undo"}, "Undoing move 1. e2-e4 "},
        ChatterCase{nullptr, {"new", "undo"}, "ERROR: no moves to take back"},
        ChatterCase{nullptr, {"new", "edit", "Ke1", "Ke1", "c", "Ke8", "."}, "ERROR: wrong square in piece 'WKe1'"},
        ChatterCase{nullptr, {"new", "draw"}, nullptr},
        ChatterCase{nullptr,
                    {"new", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "post", "sd 2", "e1e2", "ping 1"},
                    nullptr},
        ChatterCase{nullptr,
                    {"new", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "sd 2", "go", "ping 1", "draw"},
                    nullptr}));
