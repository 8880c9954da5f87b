// tests/xboard/protocol_texts.h — the engine's fixed output texts and small readers of its transcripts.
#pragma once
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace protocol {

inline const std::string Banner =
    "\nMirVane chess engine v1.20wb QT\n"
    "------------------------------\n"
    "A chess engine for xboard/WinBoard and UCI interfaces\n"
    "by T.Kolsted\n"
    "\n--------\n"
    "\nMirVane speaks the xboard/WinBoard protocol and UCI.\n"
    "\nIt is meant to be loaded into a chess GUI\n"
    "\nas an xboard or a UCI engine.\n\n"
    "Type 'quit' or 'exit' to terminate\n\n"
    "\n> ";
inline const std::string Prompt = "\n> ";

// Text as the engine says it in xboard mode, after "xboard": every line that is no protocol message
// becomes a comment ("# " before it), blank lines are left out; comments and "Error" lines stay.
inline std::string Commented(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const bool protocol = line[0] == '#' || line.compare(0, 5, "Error") == 0;
    out += (protocol ? "" : "# ") + line + "\n";
  }
  return out;
}

// The end of a session in either mode: no client reads these lines any more.
inline const std::string Counters = "Allocated move lists: 0\nAllocated path moves: 0\n";
inline const std::string Farewell = "\nmirvane terminating!\n";
inline const std::string NoSettingsFile = "\nNo mirvane.ini file found - setting internal default values.\n\n";
inline const std::string SettingsFound = "\nmirvane.ini found. Loading values....   \n\n";
inline const std::string SettingsDone = "\ndone. \n\n";
// Emptying the board recomputes the positional sums, which writes one empty line.
inline const std::string BoardCleared = "\n";
// In xboard mode, as the ones below.
inline const std::string EndgameLines =
    "# _______________________________________\n"
    "# [mirVane] endgame reached\n"
    "# [mirvane] activating endgame evaluation\n"
    "# _______________________________________\n";
inline const std::string DrawOffer = "offer draw\n";
inline const std::string DrawDeclined =
    "# draw declined!\n# MirVane is still optimistic about it's chances\n# to win!\n";

// The transposition-table set-up listing printed at every new game.
inline std::string TableListing(int bits, const std::string& keepMethod = "New") {
  char size[128];
  snprintf(size, sizeof(size), "Initializing transposition table (%lu entries * 16) --> %lu bytes\n", 1ul << bits,
           (1ul << bits) * 16);
  return "Choosing default transpo 1\n"
         "Choosing default ref 1\n"
         "Choosing default nrTtBits " +
         std::to_string(bits) +
         "\n"
         "Choosing default twoLevelTable 1\n"
         "Choosing default ttValue 1\n"
         "Choosing default ttMove 1\n"
         "Choosing default timeStamp 1\n"
         "Choosing default useFlag 1\n"
         "\nSettings\n"
         "--------\n"
         "Refutation table   : true\n"
         "Transposition table: true\n"
         "\nClearing entries with age 721 ply\n"
         "Keepmethod   : " +
         keepMethod +
         "\n"
         "TwoLevelTable: true\n"
         "UseTtValue   : true\n"
         "UseTtMove    : true\n"
         "useFlag      : true\n"
         "timeStamp    : true\n" +
         std::string(size);
}

// What "new" prints without a settings file, at the console.
inline std::string ConsoleNewGameText(int bits = 19) { return NoSettingsFile + BoardCleared + TableListing(bits); }

// What "new" prints with a settings file whose records print `messages`, at the console.
inline std::string ConsoleNewGameText(const std::string& messages, int bits, const std::string& keepMethod = "New") {
  return SettingsFound + messages + SettingsDone + BoardCleared + TableListing(bits, keepMethod);
}

// The same in xboard mode.
inline std::string NewGameText(int bits = 19) { return Commented(ConsoleNewGameText(bits)); }
inline std::string NewGameText(const std::string& messages, int bits, const std::string& keepMethod = "New") {
  return Commented(ConsoleNewGameText(messages, bits, keepMethod));
}

// The start of a session whose first command is "xboard": the engine ends the banner's prompt line and
// sets itself up as for a new game, already in xboard mode (`setUp` is what that prints at the
// console, here as comments), before it answers.
inline std::string XboardStartWith(const std::string& setUp) {
  return Banner + "\n" + Commented(setUp) + "feature done=0\n";
}
inline const std::string XboardStart = XboardStartWith(ConsoleNewGameText());

struct ThinkingLine {
  int depth = 0;
  long score = 0;
  long centiseconds = 0;
  unsigned long nodes = 0;
  std::string line;  // the principal line as printed
};

// The thinking lines of a transcript: ply, score, time, nodes and the principal line.
inline std::vector<ThinkingLine> ThinkingLines(const std::string& output) {
  static const std::regex pattern(R"(^ ?(\d+) (-?\d+) (\d+) (\d+) (.*)$)");
  std::vector<ThinkingLine> lines;
  std::istringstream in(output);
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, pattern))
      lines.push_back({std::stoi(m[1]), std::stol(m[2]), std::stol(m[3]), std::stoul(m[4]), m[5]});
  return lines;
}

// The iterations the thinking lines of a transcript show: every iteration prints a line when its first
// root move is searched, and one more when a later root move overtook it.
inline int Iterations(const std::string& output) {
  int deepest = 0;
  for (const ThinkingLine& l : ThinkingLines(output)) deepest = l.depth > deepest ? l.depth : deepest;
  return deepest;
}

// The coordinates of every "move" line, in order.
inline std::vector<std::string> MoveLines(const std::string& output) {
  static const std::regex pattern(R"(^move (\S+)$)");
  std::vector<std::string> moves;
  std::istringstream in(output);
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, pattern)) moves.push_back(m[1]);
  return moves;
}

inline int CountOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) n++;
  return n;
}

// The text after the first occurrence of `marker` (empty when it does not occur).
inline std::string After(const std::string& text, const std::string& marker) {
  size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

}  // namespace protocol
