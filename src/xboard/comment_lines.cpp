// xboard/comment_lines.cpp — what the engine says besides protocol messages, as comments once "xboard" came.
#include <cstdio>
#include <cstring>
#include <string>
#include "xboard/xboard.h"

namespace {
// The last text handed over ended its line: the next character begins one.
bool atLineStart = true;

// Lines that are the protocol's own: comments already, and the error messages a GUI shows.
bool PassesAsItIs(const char* line) { return line[0] == '#' || strncmp(line, "Error", 5) == 0; }
}  // namespace

// A GUI reads any line that is no comment as a message: a move, a result, or output it does not
// know (python-chess warns of each). So in xboard mode every line the core and the loop say is a
// comment, and blank lines are left out; at the console the text goes out as it is. A line may come
// in pieces: only the piece that begins it decides.
void CommentInXboardMode(const char* text) {
  if (!xboardMode) {
    fputs(text, stdout);
    return;
  }
  std::string out;
  for (const char* p = text; *p; p++) {
    if (atLineStart) {
      if (*p == '\n') continue;
      if (!PassesAsItIs(p)) out += "# ";
      atLineStart = false;
    }
    out += *p;
    atLineStart = *p == '\n';
  }
  fwrite(out.data(), 1, out.size(), stdout);
}
