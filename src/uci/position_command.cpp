// uci/position_command.cpp — the "position" command: the position set up from its FEN or the start, and its moves played.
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
// The position of the last accepted "position" line: a new game set up to apply changed options
// sets it up again. After a refused one there is no position to search until a good one comes.
std::string lastPosition;
bool positionRefused = false;

// The moves of the game before the FEN, from its move number, whatever number the FEN holds.
int32_t MovesBefore(const std::vector<std::string>& fenFields) {
  int64_t fullMove = 1;
  if (fenFields.size() < 6 || !ClampedNumber(fenFields[5], 1, 1000000, fullMove)) fullMove = 1;
  return int32_t(2 * (fullMove - 1));
}

// Sets up the position of the line and plays its moves; on a fault says why, puts the position
// before back and answers false.
bool SetPosition(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  std::vector<std::string> fenFields;
  size_t i = 2;
  const bool fromStart = words.size() > 1 && words[1] == "startpos";
  if (!fromStart && !(words.size() > 1 && words[1] == "fen")) {
    Send("info string position needs startpos or fen; position refused");
    return false;
  }
  for (; !fromStart && i < words.size() && words[i] != "moves"; i++) fenFields.push_back(words[i]);
  std::string fen;
  for (const std::string& f : fenFields) fen += (fen.empty() ? "" : " ") + f;
  PositionSnapshot saved;
  SavePosition(gameBoard, saved);
  const char* reason = nullptr;
  if (fromStart) {
    RestorePosition(gameBoard, startPosition);
  } else if (!SetupFen(gameBoard, fen.c_str()) || !PieceCountsPossible(gameBoard, &reason) ||
             !PositionIsPlayable(gameBoard, &reason)) {
    RestorePosition(gameBoard, saved);
    Send(std::string("info string bad FEN, position refused: ") + (reason ? reason : Echo(fen).c_str()));
    return false;
  }
  int64_t moves = 0;
  if (i < words.size() && words[i] == "moves")
    for (i++; i < words.size(); i++, moves++) {
      // A game longer than the position's arrays goes on from its last positions.
      if (position.ply >= MaxGamePlies) DropOldHistory(gameBoard);
      Move m{};
      if (!FindCoordinateMove(gameBoard, words[i].c_str(), m)) {
        RestorePosition(gameBoard, saved);
        Send("info string illegal move " + Echo(words[i]) + ", position refused");
        return false;
      }
      MakeMove(gameBoard, m);
    }
  // The plies of the game: the FEN's move number tells those before it.
  const int64_t played = (fromStart ? 0 : MovesBefore(fenFields)) + moves;
  gameClock.movesPlayed = int32_t(played < INT32_MAX ? played : INT32_MAX);
  return true;
}

void HandlePosition(const std::string& line) {
  if (!engineReady || newGameNeeded) NewGame();
  positionRefused = !SetPosition(line);
  if (!positionRefused) lastPosition = line;
}

// A new game applies changed options; the position the GUI set stays the one to search.
void ApplyOptionsKeepingPosition() {
  NewGame();
  if (!lastPosition.empty()) SetPosition(lastPosition);
}
}  // namespace uci
