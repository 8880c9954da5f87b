// uci/info_lines.cpp — the info lines of a running search: what the search's reporter is handed, in UCI's words.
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
// What the last line shown said, for the line that ends a search cut short.
int shownDepth = 0;
int16_t shownScore = 0;
uint64_t shownNodes = 0;

// The info line of root line `index`; with several lines it carries its number.
void SendInfo(int depth, int16_t score, const std::vector<std::string>& line, int index, uint64_t nodes) {
  const int64_t ms = int64_t(ElapsedSeconds() * 1000);
  std::string pv;
  for (const std::string& move : line) pv += " " + move;
  const int selDepth = int(line.size()) > depth ? int(line.size()) : depth;
  const std::string number = searchShared.limits.multiPv > 1 ? " multipv " + std::to_string(index + 1) : "";
  const bool mate = IsMateScore(score);
  const std::string value = mate ? "mate " + std::to_string(MateMoves(score))
                                 : "cp " + std::to_string(ScoreForGui(score));
  const uint64_t nps = ms > 0 ? nodes * 1000 / uint64_t(ms) : 0;
  Send("info depth " + std::to_string(depth) + " seldepth " + std::to_string(selDepth) + number + " score " + value +
       " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " time " + std::to_string(ms) +
       " hashfull " + std::to_string(FillPermille()) + " pv" + pv);
  shownNodes = nodes;
}

bool ShowLineInfo(const LineReport& report) {
  std::vector<std::string> line;
  for (int i = 0; report.line && i < report.line->length; i++) {
    char text[8];
    MoveToCoordinates(gameBoard, report.line->moves[i].move, text);
    line.push_back(text);
  }
  if (report.index == 0) {
    shownDepth = report.depth;
    shownScore = report.score;
  }
  SendInfo(report.depth, report.score, line, report.index, report.nodes);
  return true;
}

bool ShowNothing(const LineReport&) { return false; }

// The game is over: its score, for analysis tools that read a score from every search, then why.
void NoLegalMove(bool mated) {
  Send(mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
  Send(mated ? "info string no legal move: mate" : "info string no legal move: stalemate");
}

const SearchReporter uciReporter = {ShowNothing, ShowLineInfo, ShowLineInfo, NoLegalMove, ShowLineInfo};
}  // namespace uci
