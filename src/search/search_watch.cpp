// search/search_watch.cpp — what a running search does with input that arrives and with its clock.
#include <cstdio>
#include <cstring>
#include <string>
#include "search/search.h"
#include "search/search_internal.h"
#include "shell/shell.h"

int pollCountdown = 1;

namespace {
// Nodes between looks at the input and the clock: a few thousand, well under a millisecond.
constexpr int PollInterval = 2048;

// Lines of the queue this search has looked at; while it runs the queue only grows at its end.
size_t examinedLines = 0;

std::string FirstWord(const std::string& line) {
  const char* blanks = " \t\r\n";
  size_t start = line.find_first_not_of(blanks);
  if (start == std::string::npos) return "";
  size_t end = line.find_first_of(blanks, start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool StopsOwnSearch(const std::string& word) {
  static const char* const words[] = {"force", "new", "result", "edit", "setboard", "undo", "remove", "exit"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

void Interrupt(bool abort) {
  stopSearch = true;
  searchInterrupted = true;
  if (abort) searchAborted = true;
}

void PrintStatus() {
  char move[8];
  MoveToCoordinates(currentRootMove, move);
  printf("stat01: %d %lu %d %d %d %s\n", int(ElapsedCentiseconds()), (unsigned long)nodeCount, currentDepth,
         rootMoveCount - currentRootIndex - 1, rootMoveCount, rootMoveCount ? move : "");
}

// Looks at each newly arrived line once; returns when the search must stop.
void ExamineLines() {
  while (examinedLines < PendingLineCount() && !stopSearch) {
    const std::string word = FirstWord(PeekLine(examinedLines));
    if (word.empty()) {  // blank lines are the loop's to ignore
      examinedLines++;
      continue;
    }
    if (analyzeMode) {
      // Status requests are answered at once; "?" means nothing while analysing.
      if (word == "." || word == "?") {
        if (word == ".") PrintStatus();
        DropPendingLine(examinedLines);
        continue;
      }
      Interrupt(true);
      return;
    }
    if (word == "?") {
      DropPendingLine(examinedLines);
      Interrupt(false);
      return;
    }
    if (word == "quit") Terminate();
    if (StopsOwnSearch(word)) {
      Interrupt(true);
      return;
    }
    // What follows an "analyze" means something else; it waits for the loop unread.
    if (word == "analyze") {
      examinedLines = PendingLineCount();
      return;
    }
    examinedLines++;
  }
}
}  // namespace

void ResetSearchWatch() { examinedLines = 0; }

void PollDuringSearch() {
  pollCountdown = PollInterval;
#ifdef MIRVANE_NO_INPUT_WATCH
  return;  // a build for measuring what the watch costs
#endif
  if (stopSearch) return;
  PollInput();
  ExamineLines();
  if (stopSearch) return;
  // Nobody can end an analysis once the input is closed.
  if (analyzeMode && InputEnded()) Interrupt(true);
  // A hard limit guards the clock. It spares the first root move of the first iteration, so that a
  // searched move is there to play, unless even that takes twice the limit.
  if (hardLimitMs < 0) return;
  const int64_t used = NowMs() - searchStartMs;
  const bool searchedMove = currentDepth > 1 || currentRootIndex > 0;
  if (used >= (searchedMove ? hardLimitMs : 2 * hardLimitMs)) Interrupt(false);
}
