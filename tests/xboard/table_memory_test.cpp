// "memory" asking for a table the engine cannot have: refused in a comment line, and the game goes on.
#include <gtest/gtest.h>
#include <string>
#include "support/engine_process.h"

namespace {

// Under "ulimit -v 500000" a table of 1024 MB (512 MB of entries) cannot be had beside the one there.
TEST(TableMemory, AMemorySizeThatCannotBeHadIsRefusedOnItsOwnLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
  EngineProcess engine({}, "", MIRVANE_BINARY, 500000);
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "memory 1024", "new", "ping 1"}, "pong 1")) << engine.Output();
  const std::string& out = engine.Output();
  EXPECT_NE(out.find("\n# Initializing transposition table (33554432 entries * 16) --> 536870912 bytes\n"
                     "# 33554432 entries cannot be allocated: the table keeps 524288 entries (8388608 bytes)\n"),
            std::string::npos)
      << out;
  // The engine plays on with the table it kept.
  ASSERT_TRUE(engine.Converse({"sd 2", "go"}, "\nmove ")) << engine.Output();
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
}

}  // namespace
