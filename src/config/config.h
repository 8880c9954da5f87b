// config/config.h — the settings file and the tunable values it sets.
#pragma once
#include <cstdint>
#include <string>

// The values the settings file sets, with the defaults a process starts from. The evaluation,
// the table, the clock and the front ends read them; the file (and UCI options) write them.
struct Settings {
  int32_t pawnValue = 140, knightValue = 400, bishopValue = 400, rookValue = 600, queenValue = 1200, kingValue = 3200;
  int32_t pawnValueEndgame = 160, knightValueEndgame = 440, bishopValueEndgame = 460, rookValueEndgame = 640,
          queenValueEndgame = 1200, kingValueEndgame = 3200;
  int32_t castlingIncentive = 80;
  int32_t useResign = 1, resignThreshold = 900, resignCount = 3;
  // "time_adjust": the clock's adjustment each game starts from (60 without it).
  int32_t timeAdjust = 60;
  int32_t useNew = 1, useBig1 = 0, useBigAll = 0, useDeep = 0, useOld = 0;
  int32_t showHashStats = 0;
  // The transposition table's index bits that "use_hashsize" chose; 0: the file chose none.
  int32_t tableBits = 0;
  // Switched on by the file, never off.
  int32_t bookthinkerMode = 0, resignEnabled = 0, drawOffersEnabled = 0, insufDrawEnabled = 0;
  // The opening book: "own_book" 1 plays from "book_file"; "best_book_move" 1 the heaviest move, not a draw.
  int32_t ownBook = 0, bestBookMove = 0;
  std::string bookFile;
  // "limit_strength" 1 plays at the level "elo" names (0: the file names none).
  int32_t limitStrength = 0, elo = 0;
};
extern Settings settings;

constexpr int SettingsKeyCount = 32;
extern const char SettingsKeyTable[200][150];

void LoadSettings(const char* fileName);
void ApplySetting(const char* key, const char* valueText);
// Decimal value as the file holds it: optional blanks and sign, digits up to the first other character.
int32_t SettingValue(const char* text);
