// board/capture_gen.cpp — the quiescence moves: captures and promotions, or every evasion in check.
#include <cstdio>
#include "board/generator.h"

using namespace gen;

namespace {
// Promotion pushes and captures of one pawn; no other pushes.
void GeneratePawnCaptures(Move* buf, int& n, int q) {
  const int s = sideToMove, pin = pinDirection[q];
  if ((pin == 0 || pin == 16 || pin == -16) && RankOf(q) == PromotionRank(s)) {
    int f = pawnPushes[s][q].single;
    if (board[f] == Empty) AddPromotions(buf, n, s, q, f, 0);
  }
  PawnCaptureMoves(buf, n, q);
}

void SliderCaptures(Move* buf, int& n, int q, int s, int pin, bool diagonal) {
  for (int k = 0; k < 4; k++) {
    int step = diagonal ? bishopDirections[k] : rookDirections[k];
    if (!MayMoveAlong(pin, step)) continue;
    for (const uint16_t* t = diagonal ? diagonalRays[q][k] : straightRays[q][k]; *t; ++t) {
      uint8_t code = board[*t];
      if (code == Empty) continue;
      if (IsEnemy(code, s)) Add(buf, n, q, *t, code, 0, MoveCapture);
      break;
    }
  }
}

void KingCaptures(Move* buf, int& n, int q, int s) {
  const int o = 1 - s;
  board[q] = Empty;
  for (int pass = 0; pass < 2; pass++)
    for (int k = 0; k < 4; k++) {
      int t = pass == 0 ? straightRays[q][k][0] : diagonalRays[q][k][0];
      if (t && IsEnemy(board[t], s) && !IsAttacked(t, o)) Add(buf, n, q, t, board[t], 0, MoveCapture);
    }
  board[q] = uint8_t(s | King);
}
}  // namespace

// Reads the check and pin analysis as the evaluation of this node left it.
void GenerateCaptures(Move*& list, int& count) {
  if (checkCount > 2) {
    Say("Error (times in check): %d\n", checkCount);
    count = 0;
    return;
  }
  const int s = sideToMove;
  Move* buf = AllocateMoveBlock();
  int n = 0;
  if (checkCount == 0) {
    for (int i = 0; i < pieceCount[s]; i++) {
      const int q = pieceList[s][i].square;
      const uint8_t code = pieceList[s][i].piece;
      if (code & Pawn) {
        GeneratePawnCaptures(buf, n, q);
      } else if (code & Knight) {
        if (pinDirection[q]) continue;
        for (int j = 0; j < 8 && knightTargets[q][j]; j++) {
          int t = knightTargets[q][j];
          if (IsEnemy(board[t], s)) Add(buf, n, q, t, board[t], 0, MoveCapture);
        }
      } else if (code & King) {
        KingCaptures(buf, n, q, s);
      } else {
        if (code & (Bishop | Queen)) SliderCaptures(buf, n, q, s, pinDirection[q], true);
        if (code & (Rook | Queen)) SliderCaptures(buf, n, q, s, pinDirection[q], false);
      }
    }
  } else {
    GenerateEvasions(buf, n);
  }
  FinishList(buf, n, list, count);
}
