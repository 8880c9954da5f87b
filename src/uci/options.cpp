// uci/options.cpp — the UCI options: their listing, setoption, and the new game that applies them.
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
#include "search/search.h"
#include "engine/play_options.h"
#include "engine/strength.h"
#include "uci/session.h"

namespace uci {
struct SpinOption {
  const char* name;  // also the settings file's key
  int32_t* value;
  int32_t defaultValue, min, max;
  bool set;  // given by setoption: it wins over the settings file
  int32_t chosen;
};

SpinOption evalOptions[] = {
    {"pawn_value", &settings.pawnValue, 140, 1, 1000, false, 0},
    {"knight_value", &settings.knightValue, 400, 1, 3000, false, 0},
    {"bishop_value", &settings.bishopValue, 400, 1, 3000, false, 0},
    {"rook_value", &settings.rookValue, 600, 1, 5000, false, 0},
    {"queen_value", &settings.queenValue, 1200, 1, 10000, false, 0},
    {"pawn_value_endgame", &settings.pawnValueEndgame, 160, 1, 1000, false, 0},
    {"knight_value_endgame", &settings.knightValueEndgame, 440, 1, 3000, false, 0},
    {"bishop_value_endgame", &settings.bishopValueEndgame, 460, 1, 3000, false, 0},
    {"rook_value_endgame", &settings.rookValueEndgame, 640, 1, 5000, false, 0},
    {"queen_value_endgame", &settings.queenValueEndgame, 1200, 1, 10000, false, 0},
    {"castling_incentive", &settings.castlingIncentive, 80, 0, 1000, false, 0},
};
constexpr int32_t DefaultHashMb = 10, MaxHashMb = MaxTableMegabytes;
int32_t hashMb = DefaultHashMb;
// The lines every search shows: the best this many root moves, each with its own score.
constexpr int32_t MaxMultiPv = 64;
int32_t multiPv = 1;
bool hashSet = false;
// The GUI tells whether it will ask for pondering; "go ponder" works either way.
bool ponderOption = false;
bool engineReady = false;    // InitEngine has run
bool newGameNeeded = false;  // an option that only a new game can apply was changed

void PrintOptions() {
  Send("option name Hash type spin default " + std::to_string(DefaultHashMb) + " min 1 max " +
       std::to_string(MaxHashMb));
  Send("option name Clear Hash type button");
  Send("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxMultiPv));
  Send("option name Ponder type check default false");
  Send("option name Threads type spin default 1 min 1 max " + std::to_string(MaxSearchThreads));
  Send("option name UCI_Chess960 type check default false");
  Send("option name OwnBook type check default false");
  Send("option name BookFile type string default <empty>");
  Send("option name BestBookMove type check default false");
  Send("option name UCI_LimitStrength type check default false");
  Send("option name UCI_Elo type spin default " + std::to_string(MaxElo) + " min " + std::to_string(MinElo) + " max " +
       std::to_string(MaxElo));
  for (const SpinOption& o : evalOptions)
    Send(std::string("option name ") + o.name + " type spin default " + std::to_string(o.defaultValue) + " min " +
         std::to_string(o.min) + " max " + std::to_string(o.max));
}

// The Hash the table there is built for: the Hash a refused size leaves.
int32_t TableMegabytes() { return MegabytesForTableBits(ttIndexBits + 1); }

// A Hash whose table cannot be had: the table keeps the size it has, and so does the option.
void RefuseHash(int32_t asked) {
  hashMb = TableMegabytes();
  Send("info string Hash " + std::to_string(asked) + " MB cannot be allocated; the table keeps " +
       std::to_string(hashMb) + " MB");
}

void ReportBook() {
  const std::string error = UpdateBook();
  if (!error.empty()) Send("info string " + error);
}

// What setoption chose, applied over what the settings file set.
void ApplyChosenOptions() {
  for (const SpinOption& o : evalOptions)
    if (o.set) *o.value = o.chosen;
  if (hashSet) SetTableBits(TableBitsForMegabytes(hashMb));
}

// The start position as a new game sets it up: its piece lists in the order the move generator expects
// of a game from the start, which a FEN would not give.
PositionSnapshot startPosition;

void NewGame() {
  settingUp = true;
  InitEngine(ApplyChosenOptions);
  settingUp = false;
  if (hashSet && ttIndexBits + 1 != TableBitsForMegabytes(hashMb)) RefuseHash(hashMb);
  SavePosition(gameBoard, startPosition);
  ReportBook();
  engineReady = true;
  newGameNeeded = false;
}

// The value of a spin option, or false after a line saying why the option keeps `current`.
bool SpinValue(const std::string& name, const std::string& value, int32_t min, int32_t max, int32_t current,
               int32_t& v) {
  int64_t n = 0;
  if (value.empty()) {
    Send("info string " + name + " needs a value; it stays " + std::to_string(current));
    return false;
  }
  if (!ClampedNumber(value, INT64_MIN / 10, INT64_MAX / 10, n) || n < min || n > max) {
    Send("info string " + name + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
         "; it stays " + std::to_string(current));
    return false;
  }
  v = int32_t(n);
  return true;
}

// The value of a check option, or false after a line saying why the option keeps `current`.
bool CheckValue(const std::string& name, const std::string& value, bool current, bool& on) {
  if (SameText(value, "true") || SameText(value, "false")) {
    on = SameText(value, "true");
    return true;
  }
  Send("info string " + name + (value.empty() ? " needs a value" : " must be true or false") + "; it stays " +
       (current ? "true" : "false"));
  return false;
}

void SetPonder(const std::string& value) {
  bool on = false;
  if (CheckValue("Ponder", value, ponderOption, on)) ponderOption = on;
}

// The book's options: the file is opened (or closed) as soon as they say so, and a file that is no
// book is told at once.
void SetBookOption(const std::string& name, const std::string& value) {
  bool on = false;
  if (SameText(name, "BookFile")) {
    ChooseBookFile(value == "<empty>" ? "" : value);
  } else if (SameText(name, "OwnBook")) {
    if (!CheckValue("OwnBook", value, playOptions.ownBook, on)) return;
    ChooseOwnBook(on);
  } else if (CheckValue("BestBookMove", value, playOptions.bestBookMove, on)) {
    ChooseBestBookMove(on);
  }
  ReportBook();
}

// Chess960: FEN castling letters of every form, and castling written and read as the king taking its
// own rook. The position already set keeps its rules; the next "position" line is read the new way.
void SetChess960(const std::string& value) {
  bool on = false;
  if (CheckValue("UCI_Chess960", value, gameBoard.chess960, on)) gameBoard.chess960 = gameBoard.kingTakesRook = on;
}

void SetOption(const std::string& name, const std::string& value) {
  int32_t v = 0;
  if (SameText(name, "Clear Hash")) {
    if (engineReady) AllocateTransTable(ttIndexBits + 1);
  } else if (SameText(name, "Hash")) {
    if (!SpinValue("Hash", value, 1, MaxHashMb, hashMb, v)) return;
    hashMb = v;
    hashSet = true;
    SetTableBits(TableBitsForMegabytes(hashMb));
    if (engineReady && !AllocateTransTable(tableOptions.bits)) RefuseHash(v);
  } else if (SameText(name, "Ponder")) {
    SetPonder(value);
  } else if (SameText(name, "MultiPV")) {
    if (SpinValue("MultiPV", value, 1, MaxMultiPv, multiPv, v)) multiPv = v;
  } else if (SameText(name, "UCI_Chess960")) {
    SetChess960(value);
  } else if (SameText(name, "OwnBook") || SameText(name, "BookFile") || SameText(name, "BestBookMove")) {
    SetBookOption(name, value);
  } else if (SameText(name, "UCI_LimitStrength")) {
    bool on = false;
    if (CheckValue("UCI_LimitStrength", value, playOptions.limitStrength, on)) ChooseLimitStrength(on);
  } else if (SameText(name, "UCI_Elo")) {
    if (SpinValue("UCI_Elo", value, MinElo, MaxElo, ChosenElo(), v)) ChooseElo(v);
  } else if (SameText(name, "Threads")) {
    if (SpinValue("Threads", value, 1, MaxSearchThreads, SearchThreads(), v)) SetSearchThreads(v);
  } else {
    for (SpinOption& o : evalOptions)
      if (SameText(name, o.name)) {
        if (!SpinValue(o.name, value, o.min, o.max, o.set ? o.chosen : *o.value, v)) return;
        o.set = true;
        o.chosen = v;
        // Piece values are part of the position's sums: the next search sets its position up afresh.
        newGameNeeded = true;
        return;
      }
    Send("info string no such option: " + Echo(name));
  }
}

// "setoption name <name> [value <value>]": names and values may hold blanks, and the keywords any case.
void HandleSetOption(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  size_t i = 1;
  if (i >= words.size() || !SameText(words[i], "name")) {
    Send("info string setoption needs a name");
    return;
  }
  std::string name, value;
  for (i++; i < words.size() && !SameText(words[i], "value"); i++) name += (name.empty() ? "" : " ") + words[i];
  for (i++; i < words.size(); i++) value += (value.empty() ? "" : " ") + words[i];
  SetOption(name, value);
}
}  // namespace uci
