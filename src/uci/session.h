// uci/session.h — what the files of the UCI front end share: its input and output, the options chosen,
// the position's state and the state of the running search.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "config/line_input.h"
#include "board/board.h"
#include "board/notation.h"
#include "search/search.h"
#include "engine/engine.h"

namespace uci {
// --- input and output (output.cpp) ---
// Standard input in lines of any length, without their newline or a carriage return before it; a NUL
// byte ends a line as the engine reads it, as it does for the xboard front end.
extern LineInput uciInput;
void Send(const std::string& line);
// The words of a line; any run of blanks separates two.
std::vector<std::string> Words(const std::string& line);
// Option names and their keywords compare without regard to case.
bool SameText(const std::string& a, const std::string& b);
// Set while a game is set up: the settings and table listings of a new game are no news to a GUI.
extern bool settingUp;
// The core's messages reach the GUI as "info string" lines.
void ForwardCoreText(const char* text);

// --- options (options.cpp) ---
extern int32_t multiPv;     // the lines every search shows
extern bool engineReady;    // InitEngine has run
extern bool newGameNeeded;  // an option that only a new game can apply was changed
// The start position as a new game sets it up.
extern PositionSnapshot startPosition;
void PrintOptions();
void NewGame();
void HandleSetOption(const std::string& line);
// Opens or closes the book as the options say; a file that is no book gets one line.
void ReportBook();

// --- positions (position_command.cpp) ---
// The last accepted "position" line, and whether the last one was refused.
extern std::string lastPosition;
extern bool positionRefused;
void HandlePosition(const std::string& line);
void ApplyOptionsKeepingPosition();

// --- the running search (go.cpp, info_lines.cpp, listening.cpp) ---
extern bool searching;
extern bool pondering;
extern int64_t lastCurrMoveMs;
// What the last line shown said, for the line that ends a search cut short.
extern int shownDepth;
extern int16_t shownScore;
extern uint64_t shownNodes;
extern const SearchReporter uciReporter;
void SendInfo(int depth, int16_t score, const std::vector<std::string>& line, int index, uint64_t nodes);
// The lines kept in the queue for after the search, and whether its "bestmove" is owed to a stop.
extern size_t keptLines;
extern bool stopOwed;
void ExamineNewLines();
void WatchInput(const SearchProgress& progress);
void HandleGo(const std::string& line);
}  // namespace uci
