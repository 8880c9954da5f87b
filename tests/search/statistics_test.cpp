// The statistics comment lines: node counts past what 32 bits hold are printed whole.
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <string>
#include "config/say.h"
#include "search/search.h"

namespace {
// Collect appends rather than assigns, so output printed in several pieces still compares as one
// string.
std::string said;
void Collect(const char* text) { said += text; }

TEST(StatisticsTest, NodeCountsPastFourBillionArePrintedWhole) {
  void (*sink)(const char*) = outputSink;
  outputSink = Collect;
  said.clear();
  const uint64_t wrap = 1ull << 32;
  auto w = std::make_unique<Worker>();
  w->nodeCount = wrap + 7;
  w->interiorNodes = wrap + 1;
  w->leafNodes = 3;
  // The low 32 bits are all zero here, so a count cut to that width would print as 0.
  w->quiesceNodes = 3 * wrap;
  PrintNodeStatistics(*w, 2.0);
  outputSink = sink;
  // The rate is 4294967303 / 2.0 = 2147483651.5, expected with its fraction dropped.
  EXPECT_EQ(said, "# 4294967303 nodes (int:4294967297, leaf:3, quies:12884901888), 2147483651 n/s\n");
}

}  // namespace
