// The line reader both front ends read through, fed through a pipe: cutting, carriage returns, NUL
// bytes, overlong lines, end of input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "config/line_input.h"

namespace {
using Lines = std::vector<std::string>;

constexpr LineRules XboardRules{255, true};
constexpr LineRules UciRules{0, false};

// A pipe whose write end the test holds, for a reader on its read end.
struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe(ends), 0);
    // A reader that waits on an empty pipe would hang the test: a read must find bytes or the end.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  }
  ~Pipe() {
    close(ends[0]);
    CloseWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  LineInput Reader(LineRules rules) const { return LineInput{ends[0], rules}; }
  void Write(const std::string& bytes) const {
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void CloseWriteEnd() {
    if (ends[1] >= 0) close(ends[1]);
    ends[1] = -1;
  }

  int ends[2] = {-1, -1};
};

Lines Queued(const LineInput& input) { return Lines(input.lines.begin(), input.lines.end()); }

struct SplitCase {
  const char* what;
  LineRules rules;
  Lines chunks;  // each written and read on its own
  bool closeAfter;
  Lines expected;
};

TEST(LineInput, CutsLinesAsEachFrontEndExpects) {
  const std::string longLine(300, 'a'), kept(255, 'a');
  const std::string nul("ab\0cd\r\n", 7);
  const SplitCase cases[] = {
      {"a line split across reads", UciRules, {"go dep", "th 5\nst", "op\n"}, false, {"go depth 5", "stop"}},
      {"the same, as sent", XboardRules, {"usermo", "ve e2e4\n", "\n"}, false, {"usermove e2e4\n", "\n"}},
      {"CR LF loses both; a lone CR stays", UciRules, {"isready\r\na\rb\nx\r\r\n"}, false, {"isready", "a\rb", "x\r"}},
      {"CR LF as sent", XboardRules, {"new\r\n"}, false, {"new\r\n"}},
      {"a NUL byte ends the line", UciRules, {nul}, false, {"ab"}},
      {"NUL bytes as sent", XboardRules, {nul}, false, {nul}},
      {"an unfinished line waits", UciRules, {"position startpos"}, false, {}},
      {"an unfinished line at end of input", UciRules, {"quit\r"}, true, {"quit"}},
      {"the same, as sent", XboardRules, {"quit"}, true, {"quit"}},
      {"an overlong line keeps 255 bytes, its tail is dropped",
       XboardRules,
       {longLine + "quit\nnext\n"},
       false,
       {kept, "next\n"}},
      {"its tail spread over reads",
       XboardRules,
       {std::string(200, 'a'), std::string(200, 'a'), "x", "quit\nok\n"},
       false,
       {kept, "ok\n"}},
      {"254 bytes and a newline are one line",
       XboardRules,
       {std::string(254, 'a') + "\n"},
       false,
       {std::string(254, 'a') + "\n"}},
      {"255 bytes and a newline: the newline is the dropped tail",
       XboardRules,
       {kept + "\nnext\n"},
       false,
       {kept, "next\n"}},
      {"an overlong line cut at end of input", XboardRules, {longLine}, true, {kept}},
      {"no limit without one", UciRules, {longLine + "\n"}, false, {longLine}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe pipe;
    LineInput input = pipe.Reader(c.rules);
    for (const std::string& chunk : c.chunks) {
      pipe.Write(chunk);
      ReadAvailable(input);
    }
    if (c.closeAfter) pipe.CloseWriteEnd();
    ReadAvailable(input);
    EXPECT_EQ(Queued(input), c.expected);
    EXPECT_EQ(input.ended, c.closeAfter);
  }
}

// A "position" line of a long game is far longer than one read or the pipe's buffer.
TEST(LineInput, ALineOfMegabytesArrivesWhole) {
  Pipe pipe;
  LineInput input = pipe.Reader(UciRules);
  std::string sent = "position startpos moves";
  while (sent.size() < (1u << 20)) sent += " e2e4 e7e5 g1f3 b8c6 f3g1 c6b8";
  const std::string bytes = sent + "\r\nisready\n";
  for (size_t at = 0; at < bytes.size(); at += 30000) {
    pipe.Write(bytes.substr(at, 30000));
    ReadAvailable(input);
  }
  EXPECT_EQ(Queued(input), (Lines{sent, "isready"}));
}

// Bytes read before the reader took over come first, and a line may run on from them into the input.
TEST(LineInput, PushedBytesComeBeforeTheInput) {
  Pipe pipe;
  LineInput input = pipe.Reader(XboardRules);
  PushBytes(input, "xboard\nprot");
  EXPECT_EQ(Queued(input), (Lines{"xboard\n"}));
  pipe.Write("over 2\n");
  ReadAvailable(input);
  EXPECT_EQ(Queued(input), (Lines{"xboard\n", "protover 2\n"}));
}

// Lines are taken oldest first, one may be taken out of the middle, and end of input is told once
// the queue is empty, not before.
TEST(LineInput, LinesAreTakenInOrderUntilTheEnd) {
  Pipe pipe;
  LineInput input = pipe.Reader(UciRules);
  pipe.Write("go\nisready\nstop\nquit");
  pipe.CloseWriteEnd();
  EXPECT_TRUE(WaitForLines(input, 2));
  DropLine(input, 1);
  EXPECT_FALSE(WaitForLines(input, 3));
  EXPECT_TRUE(input.ended);
  std::string line;
  Lines taken;
  while (NextLine(input, line)) taken.push_back(line);
  EXPECT_EQ(taken, (Lines{"go", "stop", "quit"}));
  EXPECT_FALSE(NextLine(input, line));
}
}  // namespace
