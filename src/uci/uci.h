// uci/uci.h — the UCI front end: its command loop over the engine's core.
#pragma once
#include <string>

// Speaks UCI until "quit" or the end of input; `first` is the line that chose the protocol ("uci").
int RunUciLoop(const std::string& first);
