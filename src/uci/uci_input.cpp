// uci/uci_input.cpp — lines from standard input for the UCI front end; a "position" line may be long.
#include "uci/uci_input.h"
#include <unistd.h>
#include "config/line_input.h"

namespace {
// Lines of any length, without their newline or a carriage return before it; a NUL byte ends a line
// as the engine reads it, as it does for the xboard front end.
LineInput input{STDIN_FILENO, {0, false}};
}  // namespace

bool NextUciLine(std::string& line) { return NextLine(input, line); }
bool WaitForUciLines(size_t count) { return WaitForLines(input, count); }
void PollUciInput() { ReadAvailable(input); }
size_t UciLinesQueued() { return input.lines.size(); }
const std::string& UciLineAt(size_t i) { return input.lines[i]; }
void DropUciLineAt(size_t i) { DropLine(input, i); }
bool UciInputClosed() { return input.ended; }
