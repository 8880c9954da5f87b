// xboard/game_end.cpp — the endgame banner, resignation, draw claims, draw offers and answers.
#include <cstdint>
#include <cstdio>
#include "config/config.h"
#include "eval/eval.h"
#include "xboard/xboard.h"

int32_t resignStreak = 0, insufficientMaterial = 0, drawOfferPending = 0;

void EndgameBanner() {
  // Printed at the engine's turn, between protocol lines: comments for the GUI.
  Say("# _______________________________________\n");
  Say("\n# [mirVane] endgame reached\n");
  Say("# [mirvane] activating endgame evaluation\n");
  Say("# _______________________________________\n");
}

// From the census counts (pawn, knight, bishop, rook, queen per colour).
void CensusDrawFlags(const int count[2][5]) {
  enum { P, N, B, R, Q };
  int total = 0;
  for (int c = 0; c < 2; c++)
    for (int t = 0; t < 5; t++) total += count[c][t];
  const int bishops = count[White][B] + count[Black][B], knights = count[White][N] + count[Black][N],
            rooks = count[White][R] + count[Black][R];
  if (settings.insufDrawEnabled && evalValues.endgameActive) {
    if (total == 0) insufficientMaterial = 1;
    if (total == 1 && (bishops == 1 || knights == 1)) insufficientMaterial = 1;
  }
  // Heuristics: the mirror case of a White bishop against a Black rook does not count.
  const bool drawish = rooks == 2 || count[White][B] + count[Black][R] == 2 || knights == 2;
  // Two rooks or two bishops of the engine's own against a bare king win: no draw there.
  const int own = engineSide;
  const bool ownWin = count[own][R] == 2 || count[own][B] == 2;
  if (total == 2 && drawish && !ownWin) drawOfferPending = 1;
}

bool ResignRule() {
  if (!settings.resignEnabled) return false;
  if (int64_t(lastScore) < -int64_t(settings.resignThreshold) && resignStreak < settings.resignCount) {
    printf("# [mirvane] score is %d | concede score is -%d\n", lastScore, settings.resignThreshold);
    if (icsMode)
      printf("tellics whisper [mirvane] score is %d | concede score is -%d\n", lastScore, settings.resignThreshold);
    resignStreak++;
    if (resignStreak == settings.resignCount) {
      printf("resign\n");
      if (icsMode) printf("tellics say I resign\n");
      engineSide = Black;
      forceMode = 1;
      return true;
    }
  } else {
    resignStreak = 0;
  }
  return false;
}

bool InsufficientMaterialClaim() {
  if (!insufficientMaterial) return false;
  printf("# [Mirvane] claiming draw (insufficiant material)\n");
  printf("game is a draw\n");
  printf("1/2-1/2 {Insufficient material}\n");
  engineSide = Black;
  forceMode = 1;
  return true;
}

void DrawOfferRule() {
  if (!settings.drawOffersEnabled) return;
  const int n = gameClock.movesPlayed;
  const bool offer = drawOfferPending || (n >= 240 && lastScore <= 0);
  if (offer) {
    Say("\n");
    printf("offer draw\n");
    if (icsMode) printf("tellics say offer draw\n");
  }
  const bool pause = n == 300 || n == 320 || n == 340 || n == 360 || n == 380;
  drawOfferPending = offer && !pause;
}

// A GUI reads any line with the words offer and draw as an offer, so a refusal is a comment.
void AnswerDrawOffer() {
  if (drawOfferPending || lastScore <= -300) {
    Say("\n");
    printf("offer draw\n");
    if (icsMode) printf("tellics say offer draw\n");
    return;
  }
  Say("\n# draw declined!\n");
  Say("# MirVane is still optimistic about it's chances\n");
  Say("# to win!\n");
  if (icsMode) {
    printf("tellics say draw offer declined!\n");
    printf("tellics say still optimistic about my chances\n");
  }
}
