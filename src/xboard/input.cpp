// xboard/input.cpp — the protocol's input: lines of at most 255 characters, read whole or as they arrive.
#include <cstring>
#include <string>
#include <unistd.h>
#include "config/line_input.h"
#include "xboard/xboard.h"

namespace {
constexpr size_t LinePiece = 255;
}  // namespace

LineInput xboardInput{STDIN_FILENO, {LinePiece, true}};

bool ReadLine(char* line) {
  std::string next;
  if (!NextLine(xboardInput, next)) return false;
  // A NUL byte ends the line as the rest of the engine sees it.
  size_t n = next.size() < LinePiece ? next.size() : LinePiece;
  memcpy(line, next.data(), n);
  line[n] = 0;
  return true;
}
