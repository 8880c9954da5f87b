// Thinking lines: the three forms, the principal-line layout, the ply column and GUI scores.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "config/config.h"
#include "eval/eval.h"
#include "search/search.h"
#include "xboard/xboard.h"
#include "support/game_fixture.h"

namespace {

// A principal line of the current position from coordinate moves, played out to find each move and
// taken back again; a word of the form ".e4d5" gets the quiescence marker in its text. One line at a
// time: the next call writes over it.
PathLine* Line(std::initializer_list<const char*> words) {
  std::vector<Move> moves;
  std::vector<bool> marked;
  for (const char* w : words) {
    const bool marker = w[0] == '.';
    const Move m = FindMove(marker ? w + 1 : w);
    moves.push_back(m);
    marked.push_back(marker);
    MakeMove(gameBoard, m);
  }
  for (size_t i = 0; i < moves.size(); i++) UnmakeMove(gameBoard);
  static PathLine line;
  line.length = 0;
  for (size_t i = 0; i < moves.size(); i++) {
    PathMove& e = line.moves[line.length++];
    MoveToText(gameBoard, moves[i], e.text);
    if (marked[i]) e.text[0] = '.';
    e.move = moves[i];
  }
  return &line;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameAt();
    gameWorker.startPly = position.ply;
    showThinking = 1;
    settings.showHashStats = 0;
    icsMode = 0;
    positionEdited = 0;
    analyzeMode = 0;
    searchShared.shortestMateFound = false;
  }
  void TearDown() override {
    gameWorker.rootLines[0] = nullptr;
    showThinking = 0;
    icsMode = 0;
    positionEdited = 0;
    searchShared.shortestMateFound = false;
  }

  // Prints one thinking line about 1.57 s into a search; `expect` gets the time column.
  void PrintLine(int depth, int16_t score, uint32_t nodes, PathLine* line) {
    gameWorker.rootLines[0] = line;
    const LineReport report{depth, score, 0, line, nodes, gameWorker.startPly, searchShared.shortestMateFound};
    StartClock();
    searchShared.searchStart -= 1.575;
    timeBefore = ElapsedCentiseconds();
    testing::internal::CaptureStdout();
    PrintThinkingLine(report);
    printed = testing::internal::GetCapturedStdout();
    timeAfter = ElapsedCentiseconds();
  }

  // The printed line must equal `make(time)` for a time read around the printing.
  template <typename F>
  void ExpectLine(F make) {
    for (int32_t t = timeBefore; t <= timeAfter; t++)
      if (printed == make(std::to_string(t))) return;
    ADD_FAILURE() << "printed: [" << printed << "]\nexpected: [" << make(std::to_string(timeBefore)) << "]";
  }

  std::string printed;
  int32_t timeBefore = 0, timeAfter = 0;
};

TEST_F(OutputTest, PostLineHeadAndSanMoves) {
  PrintLine(5, 280, 2000, Line({"e2e4", "e7e5", "g1f3"}));
  ExpectLine([](const std::string& t) { return " 5 200 " + t + " 2000 e4 e5 Nf3\n"; });
  EXPECT_GE(timeBefore, 157);
}

TEST_F(OutputTest, PlyColumnAndScoreColumn) {
  struct Case {
    int depth;
    int16_t score;
    const char* head;  // up to the time column
  } cases[] = {
      {12, -75, "12 -53 "},     {31, 0, "31 0 "},          {32, 140, " 0 100 "},
      {80, 9999, " 0 100001 "}, {1, -9998, " 1 -100001 "}, {3, 9995, " 3 100003 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    PrintLine(c.depth, c.score, 7, Line({"d2d4"}));
    ExpectLine([&](const std::string& t) { return c.head + t + " 7 d4\n"; });
  }
}

// A long line stays one line, and the quiescence marker of a move's text never reaches the GUI.
TEST_F(OutputTest, OneLineWhateverItsLengthAndNoMarkers) {
  PrintLine(13, 0, 1,
            Line({"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8", "e2e4", "d7d5", ".e4d5", "d8d5",
                  "b1c3"}));
  ExpectLine(
      [](const std::string& t) { return "13 0 " + t + " 1 Nf3 Nf6 Ng1 Ng8 Nc3 Nc6 Nb1 Nb8 e4 d5 exd5 Qxd5 Nc3\n"; });
  EXPECT_EQ(printed.find('.'), std::string::npos);
  PrintLine(1, 0, 1, nullptr);
  ExpectLine([](const std::string& t) { return " 1 0 " + t + " 1 \n"; });
}

// The search reports with its root move made; the line is written from the root all the same, and the
// position, check analysis and generator figures are as they were.
TEST_F(OutputTest, ALineReportedInsideTheSearchLeavesThePositionAsItWas) {
  PathLine* line = Line({"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"});
  MakeMove(gameBoard, line->moves[0].move);
  const uint64_t key = position.hashKey[position.ply];
  FindChecksAndPins(gameBoard);
  const uint8_t checks = checksAndPins.checkCount;
  const uint32_t calls = moveCounters.generatorCalls, generated = moveCounters.movesGenerated;
  PrintLine(7, 9999, 50, line);
  ExpectLine([](const std::string& t) { return " 7 100001 " + t + " 50 e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7#\n"; });
  EXPECT_EQ(position.ply, gameWorker.startPly + 1);
  EXPECT_EQ(position.hashKey[position.ply], key);
  EXPECT_EQ(checksAndPins.checkCount, checks);
  EXPECT_EQ(moveCounters.generatorCalls, calls);
  EXPECT_EQ(moveCounters.movesGenerated, generated);
  EXPECT_TRUE(PositionIsConsistent(gameBoard));
  UnmakeMove(gameBoard);
}

// The walk finds checks and pins of its own; once the analysis is put back, a pin of the root must
// not outlive it into the next position.
TEST_F(OutputTest, APinOfTheReportedPositionDoesNotOutliveIt) {
  ASSERT_TRUE(SetupFen(gameBoard, "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"));  // the knight on e2 is pinned
  gameWorker.startPly = position.ply;
  PathLine* line = Line({"e1d1", "g8h8"});
  FindChecksAndPins(gameBoard);
  ASSERT_NE(checksAndPins.pinDirection[SquareOf(5, 2)], 0);
  PrintLine(2, 0, 1, line);
  ExpectLine([](const std::string& t) { return " 2 0 " + t + " 1 Kd1 Kh8\n"; });
  ASSERT_TRUE(SetupFen(gameBoard, "4k3/8/8/8/8/8/4N3/4K3 w - - 0 1"));
  Move* list = nullptr;
  int count = 0;
  GenerateMoves(gameBoard, list, count);
  EXPECT_EQ(count, 10);  // six knight moves and four king moves
}

// A line whose later move no longer fits the position (a stale table move) ends before it.
TEST_F(OutputTest, AMoveThatIsNotLegalWhereItStandsEndsTheLine) {
  PathLine* line = Line({"e2e4", "e7e5"});
  PathMove& stale = line->moves[line->length++];
  memcpy(stale.text, " e4-e5 ", 8);
  stale.move = FindMove("e2e4");
  PrintLine(3, 0, 1, line);
  ExpectLine([](const std::string& t) { return " 3 0 " + t + " 1 e4 e5\n"; });
}

TEST_F(OutputTest, ServerWhisperIgnoresShowThinking) {
  icsMode = 1;
  showThinking = 0;
  PrintLine(4, -140, 123456, Line({"e2e4"}));
  ExpectLine([](const std::string& t) {
    return "tellics whisper kibitz  4 tellics whisper kibitz -100 tellics whisper kibitz " + t +
           " tellics whisper kibitz 123456 e4\n";
  });
}

TEST_F(OutputTest, NothingWithoutShowThinking) {
  showThinking = 0;
  PrintLine(4, 10, 5, Line({"e2e4"}));
  EXPECT_EQ(printed, "");
  // After an edit the shortest-mate form takes precedence over the whisper, and it too obeys "post".
  icsMode = 1;
  positionEdited = 1;
  searchShared.shortestMateFound = true;
  PrintLine(4, 10, 5, Line({"e2e4"}));
  EXPECT_EQ(printed, "");
}

TEST_F(OutputTest, ShortestMateFormAfterAnEdit) {
  StartGameAt("k7/8/1K6/8/8/8/8/7R w - - 0 1");
  gameWorker.startPly = position.ply;
  positionEdited = 1;
  searchShared.shortestMateFound = true;
  PrintLine(1, 9999, 99, Line({"h1h8"}));
  ExpectLine([](const std::string& t) { return " 1 100001 " + t + " 99 Rh8# (--> Shortest mate found!)\n"; });
  // Without the edit the mate is shown in the plain form.
  positionEdited = 0;
  PrintLine(1, 9999, 99, Line({"h1h8"}));
  EXPECT_EQ(printed.find("Shortest"), std::string::npos) << printed;
}

// Standard algebraic notation of single moves: pieces, captures, castling, promotions, en passant,
// check and mate, and the origin's file or rank where two pieces of a kind reach the square.
TEST(SanTest, EveryFormOfMove) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e8=Q"},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7d8n", "exd8=N"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", "Kxe2"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      {"2k5/8/8/8/4Q2Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
      {"4k3/8/8/8/7Q/8/8/Q5K1 w - - 0 1", "h4e1", "Qhe1+"},
      // A pinned knight does not count as a rival.
      {"4k3/8/8/8/8/1b6/2N5/3K1N2 w - - 0 1", "f1e3", "Ne3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    StartGameAt(c.fen);
    char san[16] = "unchanged";
    const Move m = FindMove(c.move);
    EXPECT_TRUE(MoveToSan(m, san, sizeof(san)));
    EXPECT_STREQ(san, c.san);
    EXPECT_TRUE(PositionIsConsistent(gameBoard));
  }
  // A move that is not legal here is refused, and nothing is written.
  StartGameAt("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  Move wrong = FindMove("e1e2");
  wrong.to = uint16_t(wrong.to + 16);
  char san[16] = "unchanged";
  EXPECT_FALSE(MoveToSan(wrong, san, sizeof(san)));
  EXPECT_STREQ(san, "unchanged");
}

TEST(ScoreForGuiTest, CentipawnsTruncateAndMatesCountMoves) {
  StartGameAt();
  struct Case {
    int pawn;
    int16_t score;
    int gui;
  } cases[] = {
      {140, 0, 0},         {140, 139, 99},         {140, 140, 100},       {140, -139, -99},
      {140, -141, -100},   {140, 9899, 7070},      {140, -9899, -7070},   {160, -75, -46},
      {100, -75, -75},     {140, 9999, 100001},    {140, 9997, 100002},   {140, 9995, 100003},
      {140, 9900, 100050}, {140, -10000, -100000}, {140, -9998, -100001}, {140, -9996, -100002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pawn " << c.pawn << " score " << c.score);
    terms.pieceValue[White | Pawn] = int16_t(c.pawn);
    EXPECT_EQ(ScoreForGui(c.score), c.gui);
  }
  SetPieceValues(gameBoard);
}

}  // namespace
