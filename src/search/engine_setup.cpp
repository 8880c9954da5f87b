// search/engine_setup.cpp — the engine set up for a new game, and the silent set-up of tools and tests.
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

namespace {
// An empty board has no positional sums (the recomputation still writes its line) and no history.
void AfterBoardCleared() {
  ComputePositionalSums();
  ClearHistoryTable();
}

// Piece values come before the pieces.
void SetUpBoardAndTables() {
  ClearBoard();
  SetPieceValues();
  ResetAllocationCounters();
  InitBoard();
  ScaleEvalTables();
}

// What a new game starts from, whatever the last one left.
void ResetEngineState() {
  endgameActive = 0;
  ResetEvalState();
  ResetClockForNewGame();
}
}  // namespace

void InitEngine(void (*afterSettings)()) {
  boardClearedHook = AfterBoardCleared;
  ResetEngineState();
  settings.timeAdjust = 60;
  // 1.-2.
  LoadSettings("mirvane.ini");
  if (settings.tableBits) LockTableSize(settings.tableBits);
  if (afterSettings) afterSettings();
  InitHashKeys();
  CheckHashKeys();
  // 3.-6.
  SetUpBoardAndTables();
  // 7.-8.
  InitTransTable();
  forceMode = 0;
  gameClock.maxDepth = 80;
  gameClock.movesPlayed = 0;
  timeAdjust = settings.timeAdjust;
  gameClock.timeBudget = 0;
}

void InitEngineTables(uint32_t seed, int tableBits) {
  boardClearedHook = AfterBoardCleared;
  printPositionalSumsLine = false;
  ResetEngineState();
  InitHashKeysWithSeed(seed);
  SetUpBoardAndTables();
  SetTableOptions();
  AllocateTransTable(tableBits);
  forceMode = 0;
  engineSide = Black;
  gameClock.movesPlayed = 0;
}
