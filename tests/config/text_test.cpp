// tests/config/text_test.cpp — the number, word and echo readers both front ends and the settings share.
#include <gtest/gtest.h>
#include <climits>
#include "config/text.h"

namespace {

// Table-driven checks of the shared text readers. ClampedNumber wants the whole text to be a
// number, refusing even a leading space, and pulls the value into the caller's range; ParseNumber
// skips leading spaces and tabs and stops at the first character that is no digit. FirstWord and
// Echo are checked on single strings.
TEST(TextNumbers, ClampedToTheirRangeHoweverLong) {
  struct Case {
    const char* text;
    int64_t min, max;
    bool read;
    int64_t value;
  } cases[] = {
      {"42", 0, 100, true, 42},
      {"+7", 0, 100, true, 7},
      {"-7", 0, 100, true, 0},
      {"999", 0, 100, true, 100},
      {"-99999999999999999999999999", INT64_MIN / 10, INT64_MAX / 10, true, INT64_MIN / 10},
      {"99999999999999999999999999", INT64_MIN / 10, INT64_MAX / 10, true, INT64_MAX / 10},
      {"12ab", 0, 100, false, 0},
      {"-", 0, 100, false, 0},
      {"", 0, 100, false, 0},
      {" 5", 0, 100, false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -12345, so a reader that returns true without storing a value fails. After a
    // refusal v is not looked at.
    int64_t v = -12345;
    EXPECT_EQ(ClampedNumber(c.text, c.min, c.max, v), c.read) << "[" << c.text << "]";
    if (c.read) EXPECT_EQ(v, c.value) << "[" << c.text << "]";
  }
}

TEST(TextNumbers, CommandArgumentsReadTheirLeadingDigits) {
  struct Case {
    const char* text;
    bool read;
    int32_t value;
  } cases[] = {
      {"  \t-15 more", true, -15},
      {"30:15", true, 30},
      {"99999999999999999999", true, INT32_MAX},
      {"-99999999999999999999", true, INT32_MIN},
      {"x1", false, 0},
      {"- 1", false, 0},
      {"\n1", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(ParseNumber(c.text, v), c.read) << "[" << c.text << "]";
    if (c.read) EXPECT_EQ(v, c.value) << "[" << c.text << "]";
  }
}

TEST(TextWords, FirstWordSplitsOnTheSeparatorsGiven) {
  EXPECT_EQ(FirstWord("  go depth 3"), "go");
  EXPECT_EQ(FirstWord("\v\fquit"), "quit");
  EXPECT_EQ(FirstWord(" \t "), "");
  // The caller's separators replace the default ones: without \v among them, the vertical tab
  // stays in the word.
  EXPECT_EQ(FirstWord("\vquit", " \t\r\n"), "\vquit");
  EXPECT_EQ(FirstWord("\tusermove e2e4\r", " \t\r\n"), "usermove");
}

TEST(TextEcho, ShowsPrintableAsciiOnlyAndCutsLongText) {
  // Each byte is judged alone, so the two-byte \xc3\xa9 becomes two question marks.
  EXPECT_EQ(Echo("x\xc3\xa9t\xff"), "x??t?");
  EXPECT_EQ(Echo("tab\there"), "tab?here");
  const std::string shown = Echo(std::string(150, 'a'));
  EXPECT_EQ(shown, std::string(EchoLength, 'a'));
}

}  // namespace
