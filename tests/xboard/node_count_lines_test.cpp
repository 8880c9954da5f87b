// The xboard thinking lines of a search past 2^32 nodes: the node column holds the whole count.
#include <gtest/gtest.h>
#include <cstdint>
#include <regex>
#include <string>
#include "search/search.h"
#include "xboard/xboard.h"
#include "support/game_fixture.h"

namespace {

// Prints one hand-built thinking line per ICS mode through the engine's globals and matches the
// captured stdout, so no search has to run that long.
TEST(NodeCountLines, ThinkingLinesCountPastFourBillion) {
  StartGameAt();
  gameWorker.startPly = position.ply;
  // With no root line, both patterns expect just a blank and the newline after the node count.
  gameWorker.rootLines[0] = nullptr;
  positionEdited = 0;
  analyzeMode = 0;
  searchShared.shortestMateFound = false;
  struct Case {
    int ics;
    const char* pattern;
  } cases[] = {
      {0, R"(^ 4 25 \d+ 5000000001 \n$)"},
      {1, R"(^tellics whisper kibitz  4 tellics whisper kibitz 25 tellics whisper kibitz \d+ )"
          R"(tellics whisper kibitz 5000000001 \n$)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ics);
    showThinking = 1;
    icsMode = c.ics;
    StartClock();
    testing::internal::CaptureStdout();
    // A count cut to 32 bits would print 705032705 (5000000001 - 4294967296) and fail; the 35 is
    // expected to print as 25.
    PrintThinkingLine({4, 35, 0, nullptr, 5000000001ull, position.ply, false});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(printed, std::regex(c.pattern))) << printed;
  }
  // EXPECT_TRUE does not leave the test, so these shared globals are reset even after a mismatch.
  showThinking = 0;
  icsMode = 0;
}

}  // namespace
