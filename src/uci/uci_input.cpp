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

// A NUL byte ends the line as the engine reads it, as it does for the xboard front end.
void QueueLine(std::string line) {
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) line.erase(nul);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lines.push_back(line);
}

void ReadChunk() {
  char buffer[4096];
  ssize_t n;
  do n = read(STDIN_FILENO, buffer, sizeof(buffer));
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended = true;
    if (!partial.empty()) QueueLine(partial);
    partial.clear();
    return;
  }
  // Only the new bytes are searched for a newline: a line of megabytes is read in linear time.
  size_t from = partial.size();
  partial.append(buffer, size_t(n));
  for (size_t at; (at = partial.find('\n', from)) != std::string::npos; from = 0) {
    QueueLine(partial.substr(0, at));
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

bool WaitForUciLines(size_t count) {
  while (lines.size() <= count) {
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

size_t UciLinesQueued() { return lines.size(); }
const std::string& UciLineAt(size_t i) { return lines[i]; }
void DropUciLineAt(size_t i) { lines.erase(lines.begin() + long(i)); }
bool UciInputClosed() { return ended; }
