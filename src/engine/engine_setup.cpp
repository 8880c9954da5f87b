// engine/engine_setup.cpp — the engine set up for a new game, and the silent set-up of tools and tests.
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "engine/engine.h"
#include "engine/play_options.h"

namespace {
// The game's board emptied has no positional sums (the recomputation still writes its line), and the
// game worker's search history goes with the position it was learnt on.
void AfterGameBoardCleared(BoardContext& board) {
  ComputePositionalSums(board);
  ClearHistoryTable(gameWorker);
}

// Piece values come before the pieces.
void SetUpBoardAndTables() {
  gameBoard.textSides.engineSide = &engineSide;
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

void StartGame() {
  ResetEngineState();
  TakeEvalValues(settings);
  SetUpBoardAndTables();
  gameClock.movesPlayed = 0;
}

void InitEngine(void (*afterSettings)()) {
  gameBoard.afterCleared = AfterGameBoardCleared;
  settings.timeAdjust = 60;
  // The settings file, then the front end's own settings over it; the keys are drawn before the board.
  LoadSettings("mirvane.ini");
  if (settings.tableBits) LockTableSize(settings.tableBits);
  TakePlaySettings();
  if (afterSettings) afterSettings();
  InitHashKeys();
  CheckHashKeys();
  // The game: its board and the evaluation tables at the piece values the settings chose.
  StartGame();
  // The transposition table at the size the settings chose, and the game's clock from its first move.
  InitTransTable();
  gameClock.maxDepth = 80;
  gameClock.timeAdjust = settings.timeAdjust;
}

void InitEngineTables(uint32_t seed, int tableBits) {
  gameBoard.afterCleared = AfterGameBoardCleared;
  printPositionalSumsLine = false;
  InitHashKeysWithSeed(seed);
  StartGame();
  SetTableOptions();
  AllocateTransTable(tableBits);
  // Tools and tests see the game's moves as the engine playing Black, not forced.
  gameBoard.textSides.forced = nullptr;
  engineSide = Black;
}
