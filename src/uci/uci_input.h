// uci/uci_input.h — the UCI front end's input: whole lines of any length, read whole or as they arrive.
#pragma once
#include <cstddef>
#include <string>

// The next line without its newline; false at end of input.
bool NextUciLine(std::string& line);
// Reads what has arrived without waiting; complete lines are queued.
void PollUciInput();
// Waits until more than `count` lines are queued; false when no more can come.
bool WaitForUciLines(size_t count);
// The queued lines, oldest first.
size_t UciLinesQueued();
const std::string& UciLineAt(size_t i);
void DropUciLineAt(size_t i);
// The input is closed, whatever lines still wait in the queue.
bool UciInputClosed();
