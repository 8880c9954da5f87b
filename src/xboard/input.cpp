// xboard/input.cpp — the protocol's input: lines of at most 255 characters, read whole or as they arrive.
#include <cstring>
#include <string>
#include <unistd.h>
#include "config/line_input.h"
#include "xboard/xboard.h"

namespace {
constexpr size_t LinePiece = 255;

// A line keeps its first 255 characters and its newline; the tail of a longer one is dropped.
LineInput input{STDIN_FILENO, {LinePiece, true}};
}  // namespace

void PushInput(const std::string& bytes) { PushBytes(input, bytes); }
void PollInput() { ReadAvailable(input); }

bool ReadLine(char* line) {
  std::string next;
  if (!NextLine(input, next)) return false;
  // A NUL byte ends the line as the rest of the engine sees it.
  size_t n = next.size() < LinePiece ? next.size() : LinePiece;
  memcpy(line, next.data(), n);
  line[n] = 0;
  return true;
}

void EchoOf(const char* text, char (&shown)[EchoLength + 1]) {
  size_t n = 0;
  for (; n < EchoLength && text[n]; n++) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    shown[n] = c < ' ' || c == 127 ? '?' : char(c);
  }
  shown[n] = 0;
}

bool HasPendingLine() { return !input.lines.empty(); }
bool InputClosed() { return input.ended; }
size_t PendingLineCount() { return input.lines.size(); }
const std::string& PeekLine(size_t i) { return input.lines[i]; }
void DropPendingLine(size_t i) { DropLine(input, i); }
