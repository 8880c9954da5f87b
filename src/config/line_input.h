// config/line_input.h — the one way the front ends read: lines from an input descriptor, whole or as they arrive.
#pragma once
#include <cstddef>
#include <deque>
#include <string>

// How a reader cuts and hands on its lines.
struct LineRules {
  // A longer line keeps its first `longest` bytes as a line of its own, and the rest of it, up to its
  // newline, is dropped so that nothing in it can be taken for a command; 0 allows any length.
  size_t longest;
  // True: each line is handed on byte for byte, its newline included. False: without its newline and
  // one carriage return before it, and a NUL byte ends it.
  bool asSent;
};

// One input and the lines read from it that nobody has taken yet. A front end owns its reader.
struct LineInput {
  int fd;
  LineRules rules;
  std::deque<std::string> lines{};
  // The bytes of a line whose newline has not arrived yet.
  std::string partial{};
  // The rest of an overlong line is being dropped up to its newline.
  bool skippingTail = false;
  // End of input (or a read error): nothing more will be read.
  bool ended = false;
};

// Bytes read elsewhere, taken as if they had just arrived.
void PushBytes(LineInput& input, const std::string& bytes);
// Reads whatever has arrived without waiting, so a search can watch the input; complete lines are queued.
void ReadAvailable(LineInput& input);
// Waits until more than `count` lines are queued; false when no more can come.
bool WaitForLines(LineInput& input, size_t count);
// Takes the oldest queued line, waiting for one if none is queued; false at end of input.
bool NextLine(LineInput& input, std::string& line);
// Takes the line at `index` of the queue out of it.
void DropLine(LineInput& input, size_t index);
