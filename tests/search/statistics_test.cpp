// The statistics comment lines: node counts past what 32 bits hold are printed whole.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "config/say.h"
#include "search/search.h"

namespace {
std::string said;
void Collect(const char* text) { said += text; }

TEST(StatisticsTest, NodeCountsPastFourBillionArePrintedWhole) {
  void (*sink)(const char*) = outputSink;
  outputSink = Collect;
  said.clear();
  const uint64_t wrap = 1ull << 32;
  gameWorker.nodeCount = wrap + 7;
  gameWorker.interiorNodes = wrap + 1;
  gameWorker.leafNodes = 3;
  gameWorker.quiesceNodes = 3 * wrap;
  PrintNodeStatistics(2.0);
  outputSink = sink;
  gameWorker.nodeCount = gameWorker.interiorNodes = gameWorker.leafNodes = gameWorker.quiesceNodes = 0;
  EXPECT_EQ(said, "# 4294967303 nodes (int:4294967297, leaf:3, quies:12884901888), 2147483651 n/s\n");
}

}  // namespace
