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
#include "search/search_internal.h"
#include "shell/shell.h"
#include "support/engine_fixture.h"

namespace {

// Checks the exact text of the engine's thinking output by capturing standard output and comparing
// whole strings. A test builds a line of moves with Chain, PrintLine stores it as the first root
// line and prints it against a clock set back by a known amount, and ExpectLine compares the
// result. The engine's switches are globals, so the fixture sets them before each test. It also
// counts live path elements, so a line that is not freed fails its test. The last test checks
// score conversion alone, without printing.
const std::string kBlock(8, ' ');
// Starts a continuation row: its moves begin at column 21 however long the numbers at the head of
// the first row were.
const std::string kIndent = "\n" + std::string(21, ' ');

// A principal line built by hand from move texts, in order.
PathMove* Chain(std::initializer_list<const char*> texts) {
  std::vector<const char*> v(texts);
  PathMove* head = nullptr;
  // NewPathMove takes the element that follows, so the list is built from the last text back to
  // the first; an empty list gives null.
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    char text[8] = {};
    // At most seven characters go into a zeroed buffer of eight, so a terminating null is left
    // even when the text is cut.
    strncpy(text, *it, 7);
    head = NewPathMove(text, Move{}, head);
  }
  return head;
}

// Pads on the right to eight columns, so a seven-character text such as " e2-e4 " gains one space.
std::string Cell(const char* text) {
  char cell[16];
  snprintf(cell, sizeof(cell), "%-8s", text);
  return cell;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngine();
    showThinking = 1;
    settings.showHashStats = 0;
    icsMode = 0;
    positionEdited = 0;
    analyzeMode = 0;
    shortestMateFound = false;
    // Read after ResetEngine, so that TearDown compares only what the test itself created and
    // freed.
    elementsBefore = livePathMoves;
  }
  void TearDown() override {
    // The line printed last is still held here. It has to go before the count is compared, and the
    // pointer is cleared so that the next PrintLine does not free it again.
    FreePath(rootLines[0]);
    rootLines[0] = nullptr;
    EXPECT_EQ(livePathMoves, elementsBefore);
    showThinking = 0;
    icsMode = 0;
    positionEdited = 0;
    shortestMateFound = false;
  }

  // Prints one thinking line about 1.57 s into a search; `expect` gets the time column.
  void PrintLine(int depth, int16_t score, uint32_t nodes, PathMove* line) {
    // The caller gives up `line`: it stays in rootLines[0] until the next call or TearDown frees
    // it.
    FreePath(rootLines[0]);
    rootLines[0] = line;
    nodeCount = nodes;
    StartClock();
    // The start time is in seconds. Moving it back 1.575 s gives 157 whole centiseconds, with half
    // a one to spare against rounding.
    searchStart -= 1.575;
    timeBefore = ElapsedCentiseconds();
    testing::internal::CaptureStdout();
    PrintThinkingLine(depth, score);
    printed = testing::internal::GetCapturedStdout();
    timeAfter = ElapsedCentiseconds();
  }

  // The printed line must equal `make(time)` for a time read around the printing.
  template <typename F>
  void ExpectLine(F make) {
    // The clock may tick while the line is printed: with 157 before and 158 after, either number
    // passes.
    for (int32_t t = timeBefore; t <= timeAfter; t++)
      if (printed == make(std::to_string(t))) return;
    ADD_FAILURE() << "printed: [" << printed << "]\nexpected: [" << make(std::to_string(timeBefore)) << "]";
  }

  std::string printed;
  int32_t timeBefore = 0, timeAfter = 0;
  uint16_t elementsBefore = 0;
};

TEST_F(OutputTest, PostLineHeadAndEightColumnBlocks) {
  PrintLine(5, 280, 2000, Chain({" e2-e4 ", " e7-e5 ", " g1-f3 "}));
  ExpectLine([](const std::string& t) {
    return " 5 200 " + t + " 2000 " + Cell(" e2-e4 ") + Cell(" e7-e5 ") + Cell(" g1-f3 ") + kBlock + kBlock +
           kBlock + "\n";
  });
  EXPECT_GE(timeBefore, 157);
}

TEST_F(OutputTest, PlyColumnAndScoreColumn) {
  // Depths 32 and 80 both show as 0, right-aligned in two columns. Scores lose their fraction: -75
  // gives -7500 / 140 = -53.
  struct Case {
    int depth;
    int16_t score;
    const char* head;  // up to the time column
  } cases[] = {
      {12, -75, "12 -53 "},        {31, 0, "31 0 "},          {32, 140, " 0 100 "},
      {80, 9999, " 0 100001 "},    {1, -9998, " 1 -100001 "}, {3, 9995, " 3 100003 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    PrintLine(c.depth, c.score, 7, Chain({" d2-d4 "}));
    ExpectLine([&](const std::string& t) {
      return c.head + t + " 7 " + Cell(" d2-d4 ") + kBlock + kBlock + kBlock + kBlock + kBlock + "\n";
    });
  }
}

TEST_F(OutputTest, SixMovesFillARowAndTheSeventhStartsAnIndentedOne) {
  // Exactly six moves must not open an empty second row; only the seventh move brings the line
  // break and indent.
  PrintLine(6, 0, 1, Chain({" a2-a3 ", " a7-a6 ", " b2-b3 ", " b7-b6 ", " c2-c3 ", " c7-c6 "}));
  const std::string row = Cell(" a2-a3 ") + Cell(" a7-a6 ") + Cell(" b2-b3 ") + Cell(" b7-b6 ") +
                          Cell(" c2-c3 ") + Cell(" c7-c6 ");
  ExpectLine([&](const std::string& t) { return " 6 0 " + t + " 1 " + row + "\n"; });

  PrintLine(7, 0, 1,
            Chain({" a2-a3 ", " a7-a6 ", " b2-b3 ", " b7-b6 ", " c2-c3 ", " c7-c6 ", " d2-d3 "}));
  ExpectLine([&](const std::string& t) {
    return " 7 0 " + t + " 1 " + row + kIndent + Cell(" d2-d3 ") + kBlock + kBlock + kBlock + kBlock + kBlock +
           "\n";
  });
}

TEST_F(OutputTest, PrintPathRowsAndMarkers) {
  auto path = [](PathMove* line) {
    testing::internal::CaptureStdout();
    PrintPath(line);
    // PrintPath leaves the list to its caller, so it is freed here, or the element count in
    // TearDown would not match.
    FreePath(line);
    return testing::internal::GetCapturedStdout();
  };
  EXPECT_EQ(path(nullptr), "");
  // The quiescence marker is printed as it stands.
  EXPECT_EQ(path(Chain({". e4-d5", " d8-d5 "})), Cell(". e4-d5") + Cell(" d8-d5 ") + kBlock + kBlock + kBlock + kBlock);
  PathMove* thirteen = nullptr;
  // Each new element goes in front, which is harmless because all the texts are equal. Thirteen
  // moves give rows of six, six and one, the last filled up with five blanks.
  for (int i = 0; i < 13; i++) thirteen = NewPathMove(" h2-h3 ", Move{}, thirteen);
  std::string row;
  for (int i = 0; i < 6; i++) row += Cell(" h2-h3 ");
  const std::string expected =
      row + kIndent + row + kIndent + Cell(" h2-h3 ") + kBlock + kBlock + kBlock + kBlock + kBlock;
  EXPECT_EQ(path(thirteen), expected);
}

TEST_F(OutputTest, ServerWhisperIgnoresShowThinking) {
  icsMode = 1;
  showThinking = 0;
  // The whisper prefix is repeated before each of the four numbers, but not before the moves.
  PrintLine(4, -140, 123456, Chain({" e2-e4 "}));
  ExpectLine([](const std::string& t) {
    return "tellics whisper kibitz  4 tellics whisper kibitz -100 tellics whisper kibitz " + t +
           " tellics whisper kibitz 123456 " + Cell(" e2-e4 ") + kBlock + kBlock + kBlock + kBlock + kBlock + "\n";
  });
}

TEST_F(OutputTest, NothingWithoutShowThinking) {
  showThinking = 0;
  PrintLine(4, 10, 5, Chain({" e2-e4 "}));
  EXPECT_EQ(printed, "");
  // After an edit the shortest-mate form takes precedence over the whisper, and it too obeys "post".
  icsMode = 1;
  positionEdited = 1;
  shortestMateFound = true;
  PrintLine(4, 10, 5, Chain({" e2-e4 "}));
  EXPECT_EQ(printed, "");
}

TEST_F(OutputTest, ShortestMateFormAfterAnEdit) {
  positionEdited = 1;
  shortestMateFound = true;
  PrintLine(3, 9997, 99, Chain({" a1-a6 ", " b7-a6 ", " b6-b7 "}));
  ExpectLine([](const std::string& t) {
    return " 3 100002 " + t + " 99 " + Cell(" a1-a6 ") + Cell(" b7-a6 ") + Cell(" b6-b7 ") + kBlock + kBlock +
           kBlock + " (--> Shortest mate found!)\n";
  });
  // Without the edit the mate is shown in the plain form.
  positionEdited = 0;
  // shortestMateFound is still true here, so the missing suffix depends on positionEdited alone.
  PrintLine(3, 9997, 99, Chain({" a1-a6 "}));
  EXPECT_EQ(printed.find("Shortest"), std::string::npos) << printed;
}

// Below 9900 in size, a score becomes hundredths of a pawn, cut towards zero: 9899 * 100 / 140 =
// 7070. From 9900 on it is a mate, shown as 100000 plus the distance in moves: 9997 is 3 plies
// from 10000, and (3 + 1) / 2 = 2 gives 100002. Negative scores mirror this.
TEST(ScoreForGuiTest, CentipawnsTruncateAndMatesCountMoves) {
  ResetEngine();
  struct Case {
    int pawn;
    int16_t score;
    int gui;
  } cases[] = {
      {140, 0, 0},           {140, 139, 99},        {140, 140, 100},         {140, -139, -99},
      {140, -141, -100},     {140, 9899, 7070},     {140, -9899, -7070},     {160, -75, -46},
      {100, -75, -75},       {140, 9999, 100001},   {140, 9997, 100002},     {140, 9995, 100003},
      {140, 9900, 100050},   {140, -10000, -100000}, {140, -9998, -100001},  {140, -9996, -100002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pawn " << c.pawn << " score " << c.score);
    terms.pieceValue[White | Pawn] = int16_t(c.pawn);
    EXPECT_EQ(ScoreForGui(c.score), c.gui);
  }
  SetPieceValues();
}

}  // namespace
