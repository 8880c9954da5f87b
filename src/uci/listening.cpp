// uci/listening.cpp — listening during a search: the lines that act at once, the ones kept for later, the current move.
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
// While a search runs (or an endless one waits for "stop"), the lines that arrive are looked at once:
// "isready", "stop", "ponderhit", "debug" and "quit" act at once, whatever came before them; the
// others stay in the input queue, in order, and are carried out when the search has ended. They are
// the first keptLines lines of the queue. "quit" stops the search and stays queued too: every "go"
// is answered with its move, a search that a kept "go" starts stops at once, and then the loop ends.
size_t keptLines = 0;
// The running search (or one waiting for "stop") was told to stop: its "bestmove" is owed. A GUI
// that sends "isready" behind "stop" reads up to "readyok" and takes what follows as the answer to
// its next "go", so that "readyok" waits for the "bestmove".
bool stopOwed = false;

void StopSearch() {
  stopOwed = true;
  pondering = false;
  EndAnalysis();
  if (searching) RequestMoveNow();
}

// The ponder search becomes the timed search, its clock starting now.
void PonderHit() {
  if (!pondering) return;
  pondering = false;
  EndAnalysis();
  if (searching) StartClock();
}

// A "go" waits among the kept lines: a "stop" or "ponderhit" that came after it is its search's too.
bool GoIsKept() {
  for (size_t i = 0; i < keptLines; i++)
    if (FirstWord(uciInput.lines[i]) == "go") return true;
  return false;
}

void ExamineNewLines() {
  while (keptLines < uciInput.lines.size()) {
    const std::string word = FirstWord(uciInput.lines[keptLines]);
    bool keep = false;
    if (word == "quit") {
      StopSearch();
      keep = true;
    } else if (word == "isready") {
      if (stopOwed)
        keep = true;
      else
        Send("readyok");
    } else if (word == "stop" || word == "ponderhit") {
      if (word == "stop")
        StopSearch();
      else
        PonderHit();
      keep = GoIsKept();
    } else if (word != "debug") {
      keep = true;
    }
    if (keep)
      keptLines++;
    else
      DropLine(uciInput, keptLines);
  }
}

void WatchInput(const SearchProgress& progress) {
  ReadAvailable(uciInput);
  ExamineNewLines();
  // Once the input is closed no "stop" can come: the search ends and answers.
  if (uciInput.ended) StopSearch();
  // Which root move is being searched, at most once a second.
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  if (ms >= 1000 && ms - lastCurrMoveMs >= 1000) {
    lastCurrMoveMs = ms;
    char text[8];
    MoveToCoordinates(gameBoard, progress.rootMove, text);
    Send(std::string("info currmove ") + text + " currmovenumber " + std::to_string(progress.rootIndex + 1));
  }
}
}  // namespace uci
