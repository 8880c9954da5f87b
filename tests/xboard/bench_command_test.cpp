// tests/xboard/bench_command_test.cpp — "mirvane bench" as testing frameworks run it and read its totals.
#include <gtest/gtest.h>
#include <cctype>
#include <sstream>
#include "support/engine_process.h"

namespace {
// The number after the last word `name`, read as testing frameworks read it: any case, every character
// that is no letter or digit a blank. -1 when there is none.
long long LastNumberAfter(std::string text, const std::string& name) {
  for (char& c : text) c = isalnum(static_cast<unsigned char>(c)) ? char(tolower(static_cast<unsigned char>(c))) : ' ';
  std::istringstream in(text);
  std::string word, previous;
  long long found = -1;
  while (in >> word) {
    if (previous == name && !word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
      found = std::stoll(word);
    previous = word;
  }
  return found;
}

// Runs a binary with arguments and its input left open: a bench must not wait for it.
EngineRun RunCommand(const std::vector<std::string>& args, const std::string& binary) {
  EngineProcess process(args, "", binary);
  EngineRun run;
  run.ended = process.ReadToEnd(120);
  run.status = process.Wait();
  run.output = process.Output();
  run.errors = process.Errors();
  return run;
}
}  // namespace

TEST(BenchCommand, PrintsTheToolsTotalsWithoutReadingInput) {
  const EngineRun engine = RunCommand({"bench", "3"}, MIRVANE_BINARY);
  const EngineRun tool = RunCommand({"3"}, BENCH_BINARY);
  ASSERT_TRUE(engine.ended) << engine.output;
  EXPECT_EQ(engine.status, 0);
  EXPECT_EQ(engine.errors, "");
  const long long nodes = LastNumberAfter(engine.output, "nodes");
  EXPECT_GT(nodes, 0) << engine.output;
  EXPECT_EQ(nodes, LastNumberAfter(tool.output, "nodes")) << engine.output << tool.output;
  EXPECT_GT(LastNumberAfter(engine.output, "nps"), 0) << engine.output;
  // The totals close the output, in the tool's words: no banner, no prompt around them.
  EXPECT_EQ(engine.output.substr(engine.output.rfind("\nNodes: ") + 1),
            "Nodes: " + std::to_string(nodes) + "\nNPS: " + std::to_string(LastNumberAfter(engine.output, "nps")) +
                "\n");
  EXPECT_EQ(engine.output.find("MirVane"), std::string::npos);
}

TEST(BenchCommand, RefusesADepthBelowOne) {
  for (const char* depth : {"0", "-3", "deep"}) {
    const EngineRun run = RunCommand({"bench", depth}, MIRVANE_BINARY);
    EXPECT_EQ(run.status, 1) << depth;
    EXPECT_EQ(run.output, "") << depth;
    EXPECT_NE(run.errors.find("usage: mirvane bench [depth]"), std::string::npos) << depth;
  }
}
