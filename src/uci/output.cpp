// uci/output.cpp — what the UCI front end writes: lines to the GUI, the core's messages as info strings, the words of a line.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "board/board.h"
#include "config/line_input.h"
#include "config/config.h"
#include "config/identity.h"
#include "config/text.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/game.h"
#include "uci/session.h"

namespace uci {
// Standard input in lines of any length, without their newline or a carriage return before it; a NUL
// byte ends a line as the engine reads it, as it does for the xboard front end.
LineInput uciInput{STDIN_FILENO, {0, false}};

// --- output ----------------------------------------------------------------------
void Send(const std::string& line) {
  fputs((line + "\n").c_str(), stdout);
  fflush(stdout);
}

// --- words -----------------------------------------------------------------------
// The words of a line; any run of blanks separates two.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Option names and their keywords compare without regard to case.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Set while a game is set up: the settings and table listings of a new game are no news to a GUI.
bool settingUp = false;

// The core's messages reach the GUI as "info string" lines; empty lines are dropped. An error is
// news even while a game is set up.
void ForwardCoreText(const char* text) {
  if (settingUp && strncmp(text, "ERROR", 5) != 0) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) Send("info string " + line);
}
}  // namespace uci
