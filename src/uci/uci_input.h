// uci/uci_input.h — the UCI front end's input: whole lines of any length, read whole or as they arrive.
#pragma once
#include <string>

// The next line without its newline; false at end of input.
bool NextUciLine(std::string& line);
// Reads what has arrived without waiting; complete lines are queued.
void PollUciInput();
// Waits until a line is queued; false when none can come.
bool WaitForUciLine();
// Lines waiting in the queue, oldest first.
bool UciLineWaiting();
const std::string& PeekUciLine();
void DropUciLine();
// The input is closed and every line was taken.
bool UciInputEnded();
// The input is closed, whatever lines still wait in the queue.
bool UciInputClosed();
