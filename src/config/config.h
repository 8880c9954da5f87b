// config/config.h — the settings file and the tunable values it sets.
#pragma once
#include <cstdint>

extern int32_t pawnValue, knightValue, bishopValue, rookValue, queenValue, kingValue;
extern int32_t pawnValueEndgame, knightValueEndgame, bishopValueEndgame, rookValueEndgame,
    queenValueEndgame, kingValueEndgame;
extern int32_t castlingIncentive;
extern int32_t useResign, resignThreshold, resignCount;
extern int32_t timeAdjust;
// What "time_adjust" in the settings file made the starting value of each game (60 without it).
extern int32_t settingsTimeAdjust;
extern int32_t useNew, useBig1, useBigAll, useDeep, useOld;
extern int32_t showHashStats;

// Switched on by the file, never off.
extern int32_t bookthinkerMode, resignEnabled, drawOffersEnabled, insufDrawEnabled;

constexpr int SettingsKeyCount = 27;
extern char SettingsKeyTable[200][150];

void LoadSettings(const char* fileName);
void ApplySetting(const char* key, const char* valueText);
// Decimal value as the file holds it: optional blanks and sign, digits up to the first other character.
int32_t SettingValue(const char* text);
