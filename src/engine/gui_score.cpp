// engine/gui_score.cpp — scores as GUIs show them: centipawns, or the moves to a mate.
#include "eval/eval.h"
#include "engine/engine.h"

int MateMoves(int16_t score) {
  int plies = MateScore - (score > 0 ? score : -score);
  if (plies < 0) plies = 0;
  const int moves = (plies + 1) / 2;
  return score > 0 ? moves : -moves;
}

int ScoreForGui(int16_t score) {
  if (IsMateScore(score)) {
    const int moves = MateMoves(score);
    return moves > 0 ? 100000 + moves : -100000 + moves;
  }
  int pawn = terms.pieceValue[White | Pawn];
  if (pawn <= 0) pawn = 100;
  return score * 100 / pawn;
}
