// Node limits ("go nodes") as the search's watch applies them, past what 32 bits count as well.
#include <gtest/gtest.h>
#include <cstdint>
#include "search/search.h"

namespace {

class SearchWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watch = searchInputWatch;
    searchInputWatch = nullptr;
    searchShared.limits = SearchLimits{};
    // The watch asks the search's main worker whether a move is searched yet.
    searchShared.mainWorker = &gameWorker;
    StartClock();
  }
  void TearDown() override {
    searchInputWatch = watch;
    searchShared.limits = SearchLimits{};
    gameWorker.nodeCount = 0;
    searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
    gameWorker.currentDepth = 0;
    gameWorker.pollCountdown = 1;
  }
  // One look of the watch at a search that has visited `visited` nodes under a limit of `limit`.
  static void PollAt(uint64_t limit, uint64_t visited) {
    searchShared.limits.nodes = limit;
    searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
    gameWorker.currentDepth = 2;  // the first root move is searched: a move may be played at once
    gameWorker.nodeCount = visited;
    PollDuringSearch(gameWorker);
  }
  void (*watch)(const SearchProgress&) = nullptr;
};

TEST_F(SearchWatchTest, NodeLimitsPastFourBillion) {
  const uint64_t wrap = 1ull << 32;
  struct Case {
    uint64_t limit, visited;
    bool stops;
    int countdown;  // the nodes until the next look; 0: not checked
  } cases[] = {
      {wrap + 1000, 5000, false, 2048},          // a limit past 2^32 is no limit of 1000
      {wrap + 1000, wrap + 10, false, 990},      // the last nodes are counted down to the limit
      {wrap + 1000, wrap + 1000, true, 0},       // stops on the limit
      {1000, wrap + 5, true, 0},                 // a count past 2^32 is past a small limit
      {0, wrap, false, 2048},                    // no limit
      {5000000000ull, 4999999999ull, false, 1},  // one node short
      {5000000000ull, 5000000000ull, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " / " << c.visited);
    PollAt(c.limit, c.visited);
    EXPECT_EQ(searchShared.stopSearch, c.stops);
    if (c.countdown) EXPECT_EQ(gameWorker.pollCountdown, c.countdown);
  }
}

}  // namespace
