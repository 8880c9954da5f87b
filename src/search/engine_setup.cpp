// search/engine_setup.cpp — the engine set up for a new game, and the silent set-up of tools and tests.
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/game.h"

namespace {
// An empty board has no positional sums (the recomputation still writes its line) and no history.
void AfterBoardCleared(BoardContext& ctx) {
  ComputePositionalSums(ctx);
  ClearHistoryTable(gameWorker);
}

// Piece values come before the pieces.
void SetUpBoardAndTables() {
  ClearBoard(gameBoard);
  SetPieceValues(gameBoard);
  InitBoard(gameBoard);
  ScaleEvalTables();
}

// What a new game starts from, whatever the last one left.
void ResetEngineState() {
  ResetEvalState(gameBoard);
  ResetClockForNewGame();
}
}  // namespace

void InitEngine(void (*afterSettings)()) {
  boardClearedHook = AfterBoardCleared;
  ResetEngineState();
  settings.timeAdjust = 60;
  // The settings file, then the front end's own settings over it; the keys are drawn before the board.
  LoadSettings("mirvane.ini");
  if (settings.tableBits) LockTableSize(settings.tableBits);
  if (afterSettings) afterSettings();
  TakeEvalValues(settings);
  InitHashKeys();
  CheckHashKeys();
  // The board and its move tables, and the evaluation tables at the piece values the settings chose.
  SetUpBoardAndTables();
  // The transposition table at the size the settings chose, and the game's clock from its first move.
  InitTransTable();
  forceMode = 0;
  gameClock.maxDepth = 80;
  gameClock.movesPlayed = 0;
  gameClock.timeAdjust = settings.timeAdjust;
}

void InitEngineTables(uint32_t seed, int tableBits) {
  boardClearedHook = AfterBoardCleared;
  printPositionalSumsLine = false;
  ResetEngineState();
  TakeEvalValues(settings);
  InitHashKeysWithSeed(seed);
  SetUpBoardAndTables();
  SetTableOptions();
  AllocateTransTable(tableBits);
  forceMode = 0;
  engineSide = Black;
  gameClock.movesPlayed = 0;
}
