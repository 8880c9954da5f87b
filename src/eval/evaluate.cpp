// eval/evaluate.cpp — the legal-move test behind mate and stalemate, and the static balance.
#include <cstdio>
#include "board/generator.h"
#include "eval/eval.h"

using gen::IsEnemy;
using gen::MayMoveAlong;

namespace {
inline bool FreeOrEnemy(int t, int s) { return t && (position.board[t] == Empty || IsEnemy(position.board[t], s)); }

// First occupied square along a ray, 0 if the ray ends first; walked on the board, which the
// en-passant test changes for a moment without touching the bit sets.
inline int FirstOccupied(const uint16_t* ray) {
  for (; *ray; ++ray)
    if (position.board[*ray]) return *ray;
  return 0;
}

// En passant onto t by the pawn on q, unless it uncovers a rook or queen along the king's rank.
bool EnPassantIsLegal(int q, int t) {
  const int s = position.sideToMove, o = 1 - s, k = position.kingSquare[s];
  const int victim = s == White ? t - 16 : t + 16;
  const uint8_t own = position.board[q], other = position.board[victim];
  position.board[q] = Empty;
  position.board[victim] = Empty;
  bool legal = true;
  for (int dir = 2; dir < 4 && legal; dir++) {
    int a = FirstOccupied(straightRays[k][dir]);
    if (a && (position.board[a] == (o | Rook) || position.board[a] == (o | Queen))) legal = false;
  }
  position.board[q] = own;
  position.board[victim] = other;
  return legal;
}

bool PawnCanMove(int q, int s) {
  const int pin = checksAndPins.pinDirection[q];
  if ((pin == 0 || pin == 16 || pin == -16) && position.board[pawnPushes[s][q].single] == Empty) return true;
  for (int c = 0; c < 2; c++) {
    int t = pawnCaptures[s][q][c];
    if (!t || !MayMoveAlong(pin, pawnCaptureDirections[s][c])) continue;
    if (IsEnemy(position.board[t], s)) return true;
    if (t == position.enPassantSquare[position.ply] && EnPassantIsLegal(q, t)) return true;
  }
  return false;
}

bool SliderCanMove(int q, int s, bool diagonal) {
  const int pin = checksAndPins.pinDirection[q];
  for (int k = 0; k < 4; k++) {
    int step = diagonal ? bishopDirections[k] : rookDirections[k];
    if (MayMoveAlong(pin, step) && FreeOrEnemy(diagonal ? diagonalRays[q][k][0] : straightRays[q][k][0], s))
      return true;
  }
  return false;
}

// Not in check: stops at the first piece, in list order, that has a legal move.
bool AnyMoveWithoutCheck() {
  const int s = position.sideToMove;
  for (int i = 0; i < position.pieceCount[s]; i++) {
    const int q = position.pieceList[s][i].square;
    const uint8_t code = position.pieceList[s][i].piece;
    if (code & Pawn) {
      if (PawnCanMove(q, s)) return true;
    } else if (code & Knight) {
      if (checksAndPins.pinDirection[q]) continue;
      for (int j = 0; j < 8 && knightTargets[q][j]; j++)
        if (FreeOrEnemy(knightTargets[q][j], s)) return true;
    } else if (code & King) {
      if (KingCanMove(q)) return true;
    } else {
      if ((code & (Bishop | Queen)) && SliderCanMove(q, s, true)) return true;
      if ((code & (Rook | Queen)) && SliderCanMove(q, s, false)) return true;
    }
  }
  return false;
}

// A slider of the side to move met first along some ray from c, free to move along it.
bool SliderReaches(int c, int s) {
  const uint8_t bishop = uint8_t(s | Bishop), rook = uint8_t(s | Rook), queen = uint8_t(s | Queen);
  for (int k = 0; k < 4; k++) {
    int t = gen::FirstOccupiedOnRay(c, 4 + k, bishopDirections[k]);
    if (t && (position.board[t] == bishop || position.board[t] == queen) &&
        MayMoveAlong(checksAndPins.pinDirection[t], bishopDirections[k]))
      return true;
  }
  for (int k = 0; k < 4; k++) {
    int t = gen::FirstOccupiedOnRay(c, k, rookDirections[k]);
    if (t && (position.board[t] == rook || position.board[t] == queen) &&
        MayMoveAlong(checksAndPins.pinDirection[t], rookDirections[k]))
      return true;
  }
  return false;
}

bool KnightReaches(int c, int s) {
  const uint8_t knight = uint8_t(s | Knight);
  for (int i = 0; i < 8 && knightTargets[c][i]; i++)
    if (position.board[knightTargets[c][i]] == knight && checksAndPins.pinDirection[knightTargets[c][i]] == 0)
      return true;
  return false;
}

// One checker: capture it, take it en passant, block its line, or step aside.
bool AnyEvasion() {
  const int s = position.sideToMove, o = 1 - s, k = position.kingSquare[s];
  const int c = checksAndPins.checkers[0].square, d = checksAndPins.checkers[0].direction;
  const uint8_t ownPawn = uint8_t(s | Pawn);
  for (int i = 0; i < 2; i++) {
    int t = pawnCaptures[o][c][i];
    if (t && position.board[t] == ownPawn && MayMoveAlong(checksAndPins.pinDirection[t], pawnCaptureDirections[o][i]))
      return true;
  }
  if (position.enPassantSquare[position.ply] == c + (s == White ? 16 : -16))
    for (int side : {c + 1, c - 1})
      if (position.board[side] == ownPawn && checksAndPins.pinDirection[side] == 0) return true;
  if (KnightReaches(c, s)) return true;
  if (SliderReaches(c, s)) return true;
  if (d != 0 && k + d != c && CanInterpose()) return true;
  return KingCanMove(k);
}
}  // namespace

int KingCanMove(int k) {
  const int s = position.sideToMove, o = 1 - s;
  const uint64_t occupied = gen::Occupied() & ~SquareBit(k);  // attacks through the king's square must be seen
  int result = 0;
  // Only whether some step is safe counts, so the squares not held by its own side go in bit order.
  for (uint64_t steps = kingBits[k] & ~position.colourBits[s]; steps && !result; steps &= steps - 1)
    result = !gen::AttackedThrough(SquareOfBit(__builtin_ctzll(steps)), o, occupied);
  if (!result && checksAndPins.checkCount == 0) {
    const uint8_t rights = position.castlingRights[position.ply];
    const int base = s == White ? 0 : 112;
    if ((rights & (s == White ? CastleWhiteShort : CastleBlackShort)) && position.board[f1 + base] == Empty &&
        position.board[g1 + base] == Empty && !gen::AttackedThrough(f1 + base, o, occupied) &&
        !gen::AttackedThrough(g1 + base, o, occupied))
      result = 1;
    else if ((rights & (s == White ? CastleWhiteLong : CastleBlackLong)) && position.board[d1 + base] == Empty &&
             position.board[c1 + base] == Empty && position.board[b1 + base] == Empty &&
             !gen::AttackedThrough(d1 + base, o, occupied) && !gen::AttackedThrough(c1 + base, o, occupied))
      result = 1;
  }
  return result;
}

int CanInterpose() {
  const int s = position.sideToMove, k = position.kingSquare[s], c = checksAndPins.checkers[0].square,
            d = checksAndPins.checkers[0].direction;
  const uint8_t ownPawn = uint8_t(s | Pawn);
  const int back = s == White ? -16 : 16, thirdRank = s == White ? 3 : 6;
  for (int sq = k + d; sq != c; sq += d) {
    int behind = sq + back;
    if (position.board[behind] == ownPawn) {
      int pin = checksAndPins.pinDirection[behind];
      if (pin == 0 || pin == 16 || pin == -16) return 1;
    } else if (position.board[behind] == Empty && RankOf(behind) == thirdRank &&
               position.board[behind + back] == ownPawn) {
      int pin = checksAndPins.pinDirection[behind + back];
      if (pin == 0 || pin == 16 || pin == -16) return 1;
    }
    if (KnightReaches(sq, s)) return 1;
    if (SliderReaches(sq, s)) return 1;
  }
  return 0;
}

int16_t StaticBalance() {
  const int s = position.sideToMove, o = 1 - s;
  return int16_t(position.positionalSum[s] + position.material[s] - position.positionalSum[o] - position.material[o]);
}

bool SideToMoveCanMove() {
  FindChecksAndPins();
  if (checksAndPins.checkCount == 0) return AnyMoveWithoutCheck();
  if (checksAndPins.checkCount == 1) return AnyEvasion();
  if (checksAndPins.checkCount == 2) return KingCanMove(position.kingSquare[position.sideToMove]);
  Say("Error (times in check): %d\n", checksAndPins.checkCount);
  return false;
}
