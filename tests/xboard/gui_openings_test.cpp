// tests/xboard/gui_openings_test.cpp — the opening lines of the desktop GUIs, byte for byte, and what they need back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <memory>
#include "xboard/protocol_texts.h"
#include "xboard/san_referee.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Sends the bytes and waits for the engine's next "move" line after `from`; returns that move.
std::string NextMove(EngineProcess& engine, const std::string& bytes, size_t from, double seconds = 30) {
  EXPECT_TRUE(engine.SendRaw(bytes));
  EXPECT_TRUE(engine.WaitFor("\nmove ", from, seconds)) << engine.Output().substr(from);
  const size_t at = engine.Output().find("\nmove ", from);
  if (at == std::string::npos) return "";
  EXPECT_TRUE(engine.WaitFor("\n", at + 1, seconds));
  const size_t end = engine.Output().find('\n', at + 1);
  return engine.Output().substr(at + 6, end - at - 6);
}

// The turn's output from `from` on: the move is legal in the referee's position, the search reached
// `depth`, every thinking line is SAN of that position and the last one begins with the move played.
// The move is then made on the referee's board.
void CheckTurn(BoardContext& board, const std::string& turn, const std::string& move, int depth) {
  const auto lines = ThinkingLines(turn);
  ASSERT_FALSE(lines.empty()) << turn;
  EXPECT_EQ(Iterations(turn), depth) << turn;
  for (const auto& l : lines) {
    std::string why;
    EXPECT_TRUE(LineIsSan(board, l.line, why)) << why << "\n" << turn;
  }
  EXPECT_EQ(SanToCoordinates(board, FirstWord(lines.back().line)), move) << turn;
  EXPECT_EQ(CountOf(turn, "Illegal"), 0) << turn;
  MakeMove(board, FindMove(board, move.c_str()));
}

// A turn for a GUI that never asked for thinking lines: nothing in it reads as a move but the move, which
// must be legal in the referee's position (FindMove fails the test otherwise) and is then made there.
void CheckQuietTurn(BoardContext& board, const std::string& turn, const std::string& move) {
  EXPECT_TRUE(ThinkingLines(turn).empty()) << turn;
  EXPECT_EQ(MoveLines(turn).size(), 1u) << turn;
  EXPECT_EQ(CountOf(turn, "Illegal"), 0) << turn;
  MakeMove(board, FindMove(board, move.c_str()));
}
}  // namespace

// GNOME Chess, the human playing White: no "new", no "protover"; "force", the move, "go".
TEST(ProtocolGuiOpenings, GnomeChessHumanWhite) {
  EngineProcess engine;
  const auto board = NewBoard(StartFen);
  MakeMove(*board, FindMove(*board, "e2e4"));
  std::string move = NextMove(engine, "xboard\nrandom\nsd 3\nforce\ne2e4\ngo\n", 0);
  CheckQuietTurn(*board, engine.Output(), move);
  // The game goes on as the GUI sends it: "force", the human's move, "go".
  size_t from = engine.Output().size() - 1;
  const std::string reply = Coordinates(LegalMoves(*board)[0]);
  MakeMove(*board, FindMove(*board, reply.c_str()));
  move = NextMove(engine, "force\n" + reply + "\ngo\n", from);
  CheckQuietTurn(*board, engine.Output().substr(from), move);
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
}

// GNOME Chess, the engine playing White: its depth from the difficulty holds at the first "go".
TEST(ProtocolGuiOpenings, GnomeChessEngineWhite) {
  EngineProcess engine;
  const auto board = NewBoard(StartFen);
  // "post" shows the depth; GNOME Chess itself never sends it.
  std::string move = NextMove(engine, "xboard\npost\nrandom\nsd 5\ngo\n", 0);
  CheckTurn(*board, engine.Output(), move, 5);
  size_t from = engine.Output().size() - 1;
  const std::string reply = Coordinates(LegalMoves(*board).back());
  MakeMove(*board, FindMove(*board, reply.c_str()));
  move = NextMove(engine, "force\n" + reply + "\ngo\n", from);
  CheckTurn(*board, engine.Output().substr(from), move, 5);
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
}

// Knights: a level and the human's move, and the engine answers it. Knights reads every line that
// names a square as a move, so the engine shows no thinking lines to a GUI that never sent "post".
TEST(ProtocolGuiOpenings, KnightsLevelThenTheHumansMove) {
  EngineProcess engine;
  const auto board = NewBoard(AfterE4);
  const std::string move = NextMove(engine, "xboard\nlevel 40 0 0\ne2e4\n", 0);
  CheckQuietTurn(*board, engine.Output(), move);
}

// Scid's analysis: a position and "analyze" before any "new": lines for that position, and no move.
TEST(ProtocolGuiOpenings, ScidAnalysesTheSetboardPosition) {
  EngineProcess engine;
  ASSERT_TRUE(engine.SendRaw(std::string("xboard\nprotover 2\nponder off\npost\nsetboard ") + AfterE4 + "\nanalyze\n"));
  ASSERT_TRUE(engine.WaitFor("\n 4 ")) << engine.Output();
  ASSERT_TRUE(engine.Converse({"exit", "ping 1"}, "pong 1\n"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string& out = engine.Output();
  EXPECT_EQ(CountOf(out, "Stalemate"), 0) << out;
  EXPECT_TRUE(MoveLines(out).empty()) << out;
  const auto lines = ThinkingLines(out);
  ASSERT_GE(Iterations(out), 4) << out;
  for (const auto& l : lines) {
    const auto board = NewBoard(AfterE4);
    std::string why;
    EXPECT_TRUE(LineIsSan(*board, l.line, why)) << why << "\n" << out;
  }
}

// PyChess's hint and spy analysers: after each analysis "exit" and an empty board, which the
// engine refuses. PyChess shows every refusal as an error dialog unless the line names that empty
// board, so the refusal must carry the FEN; the next position is analysed as usual.
TEST(ProtocolGuiOpenings, PyChessAnalysisStopBoardIsNamedInTheRefusal) {
  const std::string stopBoard = "setboard 8/8/8/8/8/8/8/8 w - - 0 1\n";
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2"}, "feature done=1\n"));
  ASSERT_TRUE(engine.SendRaw(
      "accepted done\naccepted colors\naccepted setboard\nrejected reuse\nnew\npost\npost\n"
      "analyze\nforce\nsetboard " +
      std::string(StartFen) + "\nexit\n" + stopBoard + "force\nsetboard " + StartFen + "\npost\nanalyze\n"));
  ASSERT_TRUE(engine.WaitFor("\n 3 ")) << engine.Output();
  const size_t second = engine.Output().size();
  ASSERT_TRUE(engine.SendRaw("exit\n" + stopBoard + "force\nsetboard " + AfterE4 + "\npost\nanalyze\n"));
  ASSERT_TRUE(engine.WaitFor("tellusererror", second)) << engine.Output().substr(second);
  const size_t refusal = engine.Output().find("tellusererror", second);
  ASSERT_TRUE(engine.WaitFor("\n", refusal)) << engine.Output().substr(second);
  const size_t third = engine.Output().find('\n', refusal);
  ASSERT_TRUE(engine.WaitFor("\n 3 ", third)) << engine.Output().substr(second);
  ASSERT_TRUE(engine.Converse({"exit", "ping 1"}, "pong 1\n"));
  const std::string out = engine.Output();
  EXPECT_EQ(CountOf(out, "tellusererror"), 2) << out;
  for (size_t at = out.find("tellusererror"); at != std::string::npos; at = out.find("tellusererror", at + 1)) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    // PyChess's own test: the words after the first, joined without blanks, hold its empty board.
    std::string joined;
    for (char c : line.substr(line.find(' ') + 1))
      if (c != ' ') joined += c;
    EXPECT_NE(joined.find("8/8/8/8/8/8/8/8"), std::string::npos) << line;
  }
  EXPECT_TRUE(MoveLines(out).empty()) << out;
  // The refusal kept the position before it: the last analysis is of the position after 1.e4.
  const auto lines = ThinkingLines(out.substr(third));
  ASSERT_FALSE(lines.empty()) << out;
  for (const auto& l : lines) {
    const auto board = NewBoard(AfterE4);
    std::string why;
    EXPECT_TRUE(LineIsSan(*board, l.line, why)) << why << "\n" << out.substr(third);
  }
}

// A position sent before "new" stays: a later "go" plays from it.
TEST(ProtocolGuiOpenings, SetboardBeforeNewIsThePositionPlayed) {
  EngineProcess engine;
  const auto board = NewBoard(AfterE4);
  const std::string move = NextMove(engine, std::string("xboard\npost\nsetboard ") + AfterE4 + "\nsd 3\ngo\n", 0);
  CheckTurn(*board, engine.Output(), move, 3);
}

// A closed input ends a search even when lines are still queued behind it: the move is played, the
// queued lines are answered and the process ends.
TEST(ProtocolGuiOpenings, InputClosedDuringASearchEndsIt) {
  for (const char* limit : {"st 20", "level 0 1000 0\ntime 9999999\notim 9999999"}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.SendRaw(std::string("xboard\npost\n") + limit + "\ngo\nping 1\n"));
    ASSERT_TRUE(engine.WaitFor("\n 2 ")) << engine.Output();
    const auto start = std::chrono::steady_clock::now();
    engine.CloseInput();
    ASSERT_TRUE(engine.ReadToEnd(5.0)) << limit;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << limit;
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_EQ(MoveLines(engine.Output()).size(), 1u) << engine.Output();
    EXPECT_NE(engine.Output().find("pong 1\n" + Counters), std::string::npos) << engine.Output();
  }
}

// A settings file that is there but cannot be read, or is no plain file, is reported as unreadable
// with its reason, the built-in values are used, and the engine starts at once.
TEST(ProtocolGuiOpenings, ASettingsFileThatCannotBeReadIsReportedSo) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a plain file"},
      {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       "not a plain file"},
      {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "a directory"},
      {"mode 000",
       [](const std::string& p) {
         ASSERT_EQ(close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
         ASSERT_EQ(chmod(p.c_str(), 0), 0);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads a file whatever its mode.
    if (std::string(c.name) == "mode 000" && geteuid() == 0) continue;
    TempDir dir;
    c.make(dir.Path() + "/mirvane.ini");
    EngineRun run = RunEngine({"xboard", "new"}, {}, dir.Path(), 5.0);
    ASSERT_TRUE(run.ended);
    const std::string unreadable = std::string("\nmirvane.ini cannot be read (") + c.reason +
                                   ") - setting internal default values.\n\n";
    const std::string setUp = unreadable + BoardCleared + TableListing(19);
    EXPECT_EQ(run.output, XboardStartWith(setUp) + Commented(setUp) + Counters);
  }
  // A link to nowhere is no file at all.
  TempDir dir;
  ASSERT_EQ(symlink("nowhere", (dir.Path() + "/mirvane.ini").c_str()), 0);
  EXPECT_EQ(RunEngine({"xboard", "new"}, {}, dir.Path(), 5.0).output, XboardStart + NewGameText() + Counters);
}

// Only the first megabyte of the settings file is read.
TEST(ProtocolGuiOpenings, SettingsBeyondTheFirstMegabyteAreNotRead) {
  TempDir dir;
  const std::string early = "*knight_value 410\n", late = "*bishop_value 420\n";
  std::string text = early + std::string((1 << 20) - early.size() - 4, ' ') + late;
  dir.WriteFile("mirvane.ini", text);
  EngineRun run = RunEngine({"xboard"}, {}, dir.Path());
  EXPECT_EQ(run.output, XboardStartWith(ConsoleNewGameText("\n[mirvane] knight value = 410\n", 19)) + Counters);
}
