// xboard/input.cpp — the protocol's input: lines of at most 255 characters, read whole or as they arrive.
#include <cerrno>
#include <cstring>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>
#include "xboard/xboard.h"

namespace {
constexpr size_t LinePiece = 255;

std::deque<std::string> pendingLines;
std::string partial;
bool inputEnded = false;
// The rest of a line longer than 255 characters is being skipped up to its newline.
bool skippingTail = false;

// Splits what has arrived into lines. A line keeps its first 255 characters: its tail is dropped,
// so that nothing in it can be taken for a command or a move.
void SplitPartial() {
  for (;;) {
    const size_t newline = partial.find('\n');
    if (skippingTail) {
      if (newline == std::string::npos) {
        partial.clear();
        return;
      }
      partial.erase(0, newline + 1);
      skippingTail = false;
      continue;
    }
    if (newline != std::string::npos && newline < LinePiece) {
      pendingLines.push_back(partial.substr(0, newline + 1));
      partial.erase(0, newline + 1);
    } else if (partial.size() >= LinePiece) {
      pendingLines.push_back(partial.substr(0, LinePiece));
      partial.erase(0, LinePiece);
      skippingTail = true;
    } else {
      return;
    }
  }
}

void ReadChunk() {
  char buffer[4096];
  ssize_t n;
  do n = read(STDIN_FILENO, buffer, sizeof(buffer));
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    inputEnded = true;
    if (!partial.empty()) {
      pendingLines.push_back(partial);
      partial.clear();
    }
    return;
  }
  partial.append(buffer, size_t(n));
  SplitPartial();
}
}  // namespace

void PushInput(const std::string& bytes) {
  partial.append(bytes);
  SplitPartial();
}

void PollInput() {
  while (!inputEnded) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, 0);
    if (ready <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
    ReadChunk();
  }
}

bool ReadLine(char* line) {
  while (pendingLines.empty()) {
    if (inputEnded) return false;
    ReadChunk();
  }
  const std::string& next = pendingLines.front();
  // A NUL byte ends the line as the rest of the engine sees it.
  size_t n = next.size() < LinePiece ? next.size() : LinePiece;
  memcpy(line, next.data(), n);
  line[n] = 0;
  pendingLines.pop_front();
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

bool HasPendingLine() { return !pendingLines.empty(); }
bool InputClosed() { return inputEnded; }
size_t PendingLineCount() { return pendingLines.size(); }
const std::string& PeekLine(size_t i) { return pendingLines[i]; }
void DropPendingLine(size_t i) { pendingLines.erase(pendingLines.begin() + long(i)); }
