// uci/uci_input.cpp — lines from standard input for the UCI front end; a "position" line may be long.
#include "uci/uci_input.h"
#include <cerrno>
#include <deque>
#include <poll.h>
#include <unistd.h>

namespace {
std::deque<std::string> lines;
std::string partial;
bool ended = false;

void ReadChunk() {
  char buffer[4096];
  ssize_t n;
  do n = read(STDIN_FILENO, buffer, sizeof(buffer));
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended = true;
    if (!partial.empty()) lines.push_back(partial);
    partial.clear();
    return;
  }
  partial.append(buffer, size_t(n));
  for (size_t at; (at = partial.find('\n')) != std::string::npos;) {
    std::string line = partial.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    partial.erase(0, at + 1);
  }
}
}  // namespace

bool NextUciLine(std::string& line) {
  while (lines.empty()) {
    if (ended) return false;
    ReadChunk();
  }
  line = lines.front();
  lines.pop_front();
  return true;
}

bool WaitForUciLine() {
  while (lines.empty()) {
    if (ended) return false;
    ReadChunk();
  }
  return true;
}

void PollUciInput() {
  while (!ended) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
    ReadChunk();
  }
}

bool UciLineWaiting() { return !lines.empty(); }
const std::string& PeekUciLine() { return lines.front(); }
void DropUciLine() { lines.pop_front(); }
bool UciInputEnded() { return ended && lines.empty(); }
bool UciInputClosed() { return ended; }
