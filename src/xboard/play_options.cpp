// xboard/play_options.cpp — the book and strength options as xboard offers and sets them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "engine/play_options.h"
#include "engine/strength.h"
#include "xboard/xboard.h"

namespace {
// A check option's value: "1" or "0" as xboard sends them (true and false read too).
bool CheckValue(const char* name, const std::string& value, bool& on) {
  if (value == "1" || value == "true" || value == "0" || value == "false") {
    // `on` is written only for a recognised value, so a caller must test the return before using
    // it.
    on = value == "1" || value == "true";
    return true;
  }
  printf("Error (%s must be 0 or 1): %s\n", name, value.c_str());
  return false;
}
// A level within the range; anything else keeps the level there is.
void SetElo(const std::string& value) {
  char* end = nullptr;
  const long elo = strtol(value.c_str(), &end, 10);
  // The end pointer must reach the terminator, so "1500x" is refused whole rather than read as
  // 1500. An empty value also ends there, hence its own test.
  if (value.empty() || *end != 0 || elo < MinElo || elo > MaxElo) {
    printf("Error (UCI_Elo must be %d to %d): %s\n", MinElo, MaxElo, value.c_str());
    return;
  }
  ChooseElo(int32_t(elo));
}
}  // namespace

// The values printed are the settings in force at the time of the call, not fixed defaults.
void PrintPlayOptionFeatures() {
  printf("feature option=\"OwnBook -check %d\"\n", playOptions.ownBook ? 1 : 0);
  printf("feature option=\"BookFile -file %s\"\n", playOptions.bookFile.c_str());
  printf("feature option=\"BestBookMove -check %d\"\n", playOptions.bestBookMove ? 1 : 0);
  printf("feature option=\"UCI_LimitStrength -check %d\"\n", playOptions.limitStrength ? 1 : 0);
  printf("feature option=\"UCI_Elo -spin %d %d %d\"\n", ChosenElo(), MinElo, MaxElo);
}

// True means the name was recognised, even if its value was refused with an error; false lets
// SetEngineOption go on to try MultiPV.
bool SetPlayOption(const char* name, const char* valueText) {
  // The value ends at the first line break, as "1\n" would otherwise match no check value.
  const std::string value(valueText, strcspn(valueText, "\r\n"));
  bool on = false;
  if (strcmp(name, "BookFile") == 0) {
    ChooseBookFile(value);
  } else if (strcmp(name, "OwnBook") == 0) {
    if (!CheckValue(name, value, on)) return true;
    ChooseOwnBook(on);
  } else if (strcmp(name, "BestBookMove") == 0) {
    if (CheckValue(name, value, on)) ChooseBestBookMove(on);
  } else if (strcmp(name, "UCI_LimitStrength") == 0) {
    if (CheckValue(name, value, on)) ChooseLimitStrength(on);
    // Strength settings return here and skip the book update below.
    return true;
  } else if (strcmp(name, "UCI_Elo") == 0) {
    SetElo(value);
    return true;
  } else {
    return false;
  }
  ReportBook();
  return true;
}

void ReportBook() {
  const std::string error = UpdateBook();
  if (!error.empty()) printf("tellusererror %s\n", error.c_str());
}
