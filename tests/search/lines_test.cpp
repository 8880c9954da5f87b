// Principal lines handed down to a child and taken back, at the length a line frame holds.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "search/search.h"

namespace {

Move NumberedMove(int i) {
  Move m{};
  m.from = uint16_t(i % 120);
  m.to = uint16_t(i / 120);
  return m;
}

void FillLine(PathLine& line, int length, int first) {
  line.length = length;
  for (int i = 0; i < length; i++) line.moves[i].move = NumberedMove(first + i);
}

// A child's line as long as a frame holds is taken back without its last move: the node's own move
// comes first, and the frame after the node's is left as it was.
TEST(Lines, TakingBackAFullContinuationKeepsWithinTheFrame) {
  struct Frames {
    PathLine line, guard;
  };
  auto frames = std::make_unique<Frames>();
  PathLine below;
  FillLine(frames->line, 1, 0);
  FillLine(frames->guard, 3, 7000);
  FillLine(below, MaxLineLength, 1);
  const PathLine guardBefore = frames->guard;

  TakeBack(frames->line, below);

  ASSERT_EQ(frames->line.length, MaxLineLength);
  for (int i = 0; i < MaxLineLength; i++) EXPECT_TRUE(SameMove(frames->line.moves[i].move, NumberedMove(i))) << i;
  EXPECT_EQ(frames->guard.length, guardBefore.length);
  EXPECT_EQ(0, memcmp(&frames->guard, &guardBefore, sizeof(PathLine)));
}

// Handing a line down and taking back what the child left unchanged gives the line again.
TEST(Lines, HandDownThenTakeBackRestoresTheLine) {
  for (int length : {1, 2, 5, MaxLineLength}) {
    PathLine line, below;
    FillLine(line, length, 3);
    const PathLine before = line;
    HandDown(line, below);
    EXPECT_EQ(below.length, length - 1);
    TakeBack(line, below);
    ASSERT_EQ(line.length, before.length);
    for (int i = 0; i < length; i++)
      EXPECT_TRUE(SameMove(line.moves[i].move, before.moves[i].move)) << length << " " << i;
  }
}

}  // namespace
