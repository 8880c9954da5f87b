// uci/uci_loop.cpp — the UCI command loop: the handshake and one handler per command.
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
#include "uci/uci.h"

namespace uci {
void Handshake() {
  Send(std::string("id name ") + EngineName + " " + EngineVersion);
  Send(std::string("id author ") + EngineAuthor);
  PrintOptions();
  Send("uciok");
}

// One command line; false for "quit".
bool HandleLine(const std::string& line) {
  const std::string word = FirstWord(line);
  if (word == "uci")
    Handshake();
  else if (word == "isready")
    Send("readyok");
  else if (word == "setoption")
    HandleSetOption(line);
  else if (word == "ucinewgame") {
    NewGame();
    lastPosition.clear();
  } else if (word == "position")
    HandlePosition(line);
  else if (word == "go")
    HandleGo(line);
  else if (word == "quit")
    return false;
  else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register" || word.empty()) {
  } else {
    Send("info string unknown command: " + Echo(word));
  }
  return true;
}
}  // namespace uci

int RunUciLoop(const std::string& first) {
  // The start-up banner ends in a prompt without its newline: end that line before the first answer.
  fputs("\n", stdout);
  outputSink = uci::ForwardCoreText;
  searchInputWatch = uci::WatchInput;
  if (!uci::HandleLine(first)) return 0;
  std::string line;
  while (NextLine(uci::uciInput, line))
    if (!uci::HandleLine(line)) break;
  return 0;
}
