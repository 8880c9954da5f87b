// config/line_input.cpp — reading an input descriptor into lines: cutting, overlong lines, end of input.
#include "config/line_input.h"
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {
// `line` may end in its newline (not at end of input, nor when an overlong line was cut).
void QueueLine(LineInput& input, std::string line) {
  if (!input.rules.asSent) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    const size_t nul = line.find('\0');
    if (nul != std::string::npos) line.erase(nul);
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  input.lines.push_back(std::move(line));
}

// Queues the complete lines of `partial`. Bytes before `from` hold no newline: only the new bytes are
// searched, so a line of megabytes is read in linear time.
void SplitLines(LineInput& input, size_t from) {
  std::string& partial = input.partial;
  const size_t longest = input.rules.longest;
  for (;; from = 0) {
    const size_t newline = partial.find('\n', from);
    if (input.skippingTail) {
      if (newline == std::string::npos) {
        partial.clear();
        return;
      }
      partial.erase(0, newline + 1);
      input.skippingTail = false;
      continue;
    }
    if (longest && (newline == std::string::npos ? partial.size() : newline) >= longest) {
      QueueLine(input, partial.substr(0, longest));
      partial.erase(0, longest);
      input.skippingTail = true;
      continue;
    }
    if (newline == std::string::npos) return;
    QueueLine(input, partial.substr(0, newline + 1));
    partial.erase(0, newline + 1);
  }
}

// One read, waiting for bytes if none have come; at end of input the unfinished line is queued as it is.
void ReadChunk(LineInput& input) {
  char buffer[4096];
  ssize_t n;
  do n = read(input.fd, buffer, sizeof(buffer));
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    input.ended = true;
    if (!input.partial.empty()) QueueLine(input, input.partial);
    input.partial.clear();
    return;
  }
  const size_t from = input.partial.size();
  input.partial.append(buffer, size_t(n));
  SplitLines(input, from);
}
}  // namespace

void PushBytes(LineInput& input, const std::string& bytes) {
  const size_t from = input.partial.size();
  input.partial.append(bytes);
  SplitLines(input, from);
}

void ReadAvailable(LineInput& input) {
  while (!input.ended) {
    pollfd fd{input.fd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
    ReadChunk(input);
  }
}

bool WaitForLines(LineInput& input, size_t count) {
  while (input.lines.size() <= count) {
    if (input.ended) return false;
    ReadChunk(input);
  }
  return true;
}

bool NextLine(LineInput& input, std::string& line) {
  if (!WaitForLines(input, 0)) return false;
  line = std::move(input.lines.front());
  input.lines.pop_front();
  return true;
}

void DropLine(LineInput& input, size_t index) { input.lines.erase(input.lines.begin() + long(index)); }
