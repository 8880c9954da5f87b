// engine/engine_move.cpp — what both front ends do to the evaluation before the engine searches its move.
#include "eval/eval.h"
#include "engine/engine.h"

uint8_t engineSide = Black;

EngineMovePrep PrepareEngineMove() {
  EngineMovePrep prep;
  // The census and the draw flags judge the material from the side about to move.
  engineSide = position.sideToMove;
  // The endgame tables, once switched on, stay on for the rest of the game.
  if (!evalValues.endgameActive && EndgameMaterialReached(gameBoard)) {
    evalValues.endgameActive = 1;
    prep.endgameSwitched = true;
  }
  // Before the first move the values are the game's own: the census adjusts them to the material.
  if (gameClock.movesPlayed > 0) {
    MaterialCensus(gameBoard, engineSide);
    prep.censusTaken = true;
  }
  return prep;
}
