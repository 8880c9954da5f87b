// tests/uci/book_test.cpp — the opening book through the binary: its options, its moves, and files that are no book.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <map>
#include <regex>
#include "xboard/protocol_texts.h"
#include "support/book_file.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// Each "go" line's answer, in order.
std::vector<std::string> BestMoves(const std::string& out) { return Captures(out, std::regex(R"(bestmove (\S+))")); }
// White's first move and Black's answers to 1.e4; nothing after 1.e4 e5.
const std::vector<BookLine> SmallBook = {{"", "e2e4", 3}, {"", "d2d4", 1}, {"e2e4", "e7e5", 1}, {"e2e4", "c7c5", 1}};

std::vector<std::string> BookOn(const std::string& path) {
  return {"uci", "setoption name OwnBook value true", "setoption name BookFile value " + path, "isready"};
}

// Sends the lines and waits for `answers` bestmove lines (one for each "go" line).
std::string Session(const std::vector<std::string>& lines, size_t answers, double seconds = 60) {
  EngineProcess engine;
  for (const std::string& line : lines) EXPECT_TRUE(engine.Send(line));
  size_t from = 0;
  for (size_t i = 0; i < answers; i++) {
    EXPECT_TRUE(engine.WaitFor("bestmove ", from, seconds)) << engine.Output();
    from = engine.Output().find("bestmove ", from) + 1;
  }
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
  return engine.Output();
}
}  // namespace

// The book's moves come at once in a timed game, drawn by weight; the game leaves the book at the
// first position not in it; searches that are analysis, or limited by depth, nodes or a mate, never
// use it, and the options say so in the listing.
TEST(UciBook, TimedGameMovesComeFromTheBookUntilItEnds) {
  TempDir dir;
  dir.WriteFile("small.bin", BookBytes(SmallBook));
  std::vector<std::string> lines = BookOn(dir.Path() + "/small.bin");
  struct Case {
    const char* position;
    const char* go;
    bool fromBook;
    std::vector<std::string> moves;  // the moves it may answer with; empty: any
  } cases[] = {
      {"startpos", "go wtime 5000 btime 5000", true, {"e2e4", "d2d4"}},
      {"startpos", "go movetime 200", true, {"e2e4", "d2d4"}},
      {"startpos moves e2e4", "go wtime 5000 btime 5000 winc 100 binc 100", true, {"e7e5", "c7c5"}},
      {"startpos moves e2e4 e7e5", "go wtime 5000 btime 5000", false, {}},  // out of the book
      // a clock beside a depth, nodes or a mate: searched all the same
      {"startpos", "go wtime 5000 btime 5000 depth 2", false, {}},
      {"startpos", "go movetime 2000 nodes 500", false, {}},
      {"startpos", "go wtime 5000 btime 5000 mate 1", false, {}},
      {"startpos", "go depth 2", false, {}},
      {"startpos", "go wtime 5000 btime 5000 searchmoves g1f3", false, {"g1f3"}},
  };
  for (const Case& c : cases) {
    lines.push_back(std::string("position ") + c.position);
    lines.push_back(c.go);
  }
  // An endless search and pondering stop with a searched move.
  lines.insert(lines.end(), {"position startpos", "go infinite", "stop", "position startpos moves e2e4",
                             "go ponder wtime 5000 btime 5000", "stop"});
  const std::string out = Session(lines, std::size(cases) + 2);
  EXPECT_NE(out.find("option name OwnBook type check default false\n"), std::string::npos);
  EXPECT_NE(out.find("option name BookFile type string default <empty>\n"), std::string::npos);
  EXPECT_NE(out.find("option name BestBookMove type check default false\n"), std::string::npos);
  const std::vector<std::string> answers = BestMoves(out);
  ASSERT_EQ(answers.size(), std::size(cases) + 2) << out;
  // Each answer and the lines before it, back to the previous answer.
  size_t from = 0;
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(std::string(cases[i].position) + " / " + cases[i].go);
    const size_t at = out.find("bestmove ", from);
    const std::string before = out.substr(from, at - from);
    from = at + 9;
    EXPECT_EQ(before.find("info string book move " + answers[i]) != std::string::npos, cases[i].fromBook) << before;
    EXPECT_EQ(before.find("info depth") == std::string::npos, cases[i].fromBook) << before;
    if (!cases[i].moves.empty())
      EXPECT_NE(std::find(cases[i].moves.begin(), cases[i].moves.end(), answers[i]), cases[i].moves.end())
          << answers[i];
  }
  EXPECT_EQ(out.find("info string book move", from), std::string::npos);
}

// Over many games the first move follows the weights (3 to 1), and with BestBookMove it is always the heaviest.
TEST(UciBook, WeightsAreHonouredOverManyDraws) {
  TempDir dir;
  dir.WriteFile("small.bin", BookBytes(SmallBook));
  for (bool best : {false, true}) {
    SCOPED_TRACE(best ? "best" : "drawn");
    std::vector<std::string> lines = BookOn(dir.Path() + "/small.bin");
    if (best) lines.push_back("setoption name BestBookMove value true");
    for (int i = 0; i < 400; i++) lines.insert(lines.end(), {"ucinewgame", "position startpos", "go movetime 1000"});
    std::map<std::string, int> counts;
    for (const std::string& m : BestMoves(Session(lines, 400))) counts[m]++;
    EXPECT_EQ(counts["e2e4"] + counts["d2d4"], 400);
    if (best) {
      EXPECT_EQ(counts["e2e4"], 400);
    } else {
      // 300 expected, with a standard deviation of 8.7.
      EXPECT_GT(counts["e2e4"], 255);
      EXPECT_LT(counts["e2e4"], 345);
    }
  }
}

// A file that is no book gets one line, whichever option names it last, and play goes on by search;
// a good book chosen next is used.
TEST(UciBook, AFileThatIsNoBookGetsOneLineAndPlayGoesOn) {
  TempDir dir;
  const std::string good = BookBytes(SmallBook);
  dir.WriteFile("small.bin", good);
  dir.WriteFile("corrupt.bin", good.substr(0, good.size() - 3));
  dir.WriteFile("text.bin", std::string(160, 'x'));
  struct Case {
    std::string file;
    const char* reason;
  } cases[] = {
      {dir.Path() + "/missing.bin", "cannot be opened"},
      {dir.Path() + "/corrupt.bin", "is truncated"},
      {dir.Path() + "/text.bin", "is not a polyglot book"},
      {dir.Path(), "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The file before the switch, and a new game after: still one line.
    const std::string out = Session({"uci", "setoption name BookFile value " + c.file,
                                     "setoption name OwnBook value true", "ucinewgame", "isready", "position startpos",
                                     "go wtime 3000 btime 3000",
                                     "setoption name BookFile value " + dir.Path() + "/small.bin", "position startpos",
                                     "go wtime 3000 btime 3000"},
                                    2);
    EXPECT_EQ(CountOf(out, "info string book file " + c.file + " "), 1) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    const std::vector<std::string> answers = BestMoves(out);
    ASSERT_EQ(answers.size(), 2u) << out;
    EXPECT_NE(out.find("info depth"), std::string::npos);
    EXPECT_EQ(CountOf(out, "info string book move"), 1) << out;
  }
}

// With the book off, or on with no file, nothing is said and the engine searches.
TEST(UciBook, NoBookWithoutBothOptions) {
  TempDir dir;
  dir.WriteFile("small.bin", BookBytes(SmallBook));
  const std::string out = Session({"uci", "setoption name BookFile value " + dir.Path() + "/small.bin",
                                   "position startpos", "go wtime 3000 btime 3000", "setoption name OwnBook value true",
                                   "setoption name BookFile value", "position startpos", "go wtime 3000 btime 3000"},
                                  2);
  EXPECT_EQ(out.find("info string book"), std::string::npos) << out;
  EXPECT_EQ(BestMoves(out).size(), 2u);
}

// A book holds standard chess: a Chess960 game is searched even from the standard start, and the
// book comes back with standard chess.
TEST(UciBook, NoBookInChess960) {
  TempDir dir;
  dir.WriteFile("small.bin", BookBytes(SmallBook));
  std::vector<std::string> lines = BookOn(dir.Path() + "/small.bin");
  for (const std::string& line :
       {"setoption name UCI_Chess960 value true", "position startpos", "go wtime 3000 btime 3000",
        "setoption name UCI_Chess960 value false", "position startpos", "go wtime 3000 btime 3000"})
    lines.push_back(line);
  const std::string out = Session(lines, 2);
  ASSERT_EQ(BestMoves(out).size(), 2u) << out;
  EXPECT_EQ(CountOf(out, "info string book move"), 1) << out;
  EXPECT_GT(out.find("info string book move"), out.find("bestmove ")) << out;
}

// Debian's book gives the start position and a main line of the Ruy Lopez their book moves.
TEST(UciBook, DebiansBookGivesBookMoves) {
  const std::string path = "/usr/share/games/gnuchess/book.bin";
  struct stat info;
  if (stat(path.c_str(), &info) != 0) GTEST_SKIP() << path << " is not installed (Debian: gnuchess-book)";
  std::vector<std::string> lines = BookOn(path);
  lines.insert(lines.end(), {"position startpos", "go wtime 60000 btime 60000",
                             "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go wtime 60000 btime 60000"});
  const std::string out = Session(lines, 2);
  EXPECT_EQ(CountOf(out, "info string book move"), 2) << out;
  const std::vector<std::string> answers = BestMoves(out);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[1] == "b5a4" || answers[1] == "b5c6") << answers[1];
}
