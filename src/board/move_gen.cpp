// board/move_gen.cpp — legal move generation with check and pin analysis, and the attack test.
#include <cstdio>
#include "board/generator.h"

uint8_t checkCount;
CheckInfo checkers[2];
int16_t pinDirection[SquareCount];
uint32_t generatorCalls;
uint32_t movesGenerated;

using namespace gen;

namespace {
inline void RecordChecker(int square, int direction) {
  if (checkCount < 2) checkers[checkCount] = {uint16_t(square), int16_t(direction)};
  checkCount++;
}

// First occupied square along a ray, 0 if the ray ends first.
inline int FirstOccupied(const uint16_t* ray) {
  for (; *ray; ++ray)
    if (board[*ray]) return *ray;
  return 0;
}

// The rays of the geometry tables, walked by stepping on the board itself: the off-board border
// stops every ray, so each square costs one load instead of two.
template <bool Diagonal>
Move* SliderMoves(Move* p, int q, int s, int pin) {
  const int16_t* steps = Diagonal ? bishopDirections : rookDirections;
  for (int k = 0; k < 4; k++) {
    const int step = steps[k];
    if (!MayMoveAlong(pin, step)) continue;
    int t = q + step;
    uint8_t code;
    for (; (code = board[t]) == Empty; t += step) p = Add(p, q, t, 0, 0, 0);
    if (IsEnemyPiece(code, s)) p = Add(p, q, t, code, 0, MoveCapture);
  }
  return p;
}

Move* GeneratePawnMoves(Move* p, int q) {
  const int s = sideToMove, pin = pinDirection[q];
  if (pin == 0 || pin == 16 || pin == -16) {
    int f = pawnPushes[s][q].single;
    if (board[f] == Empty) {
      if (RankOf(q) == PromotionRank(s))
        p = AddPromotions(p, s, q, f, 0);
      else
        p = Add(p, q, f, 0, 0, 0);
      int d = pawnPushes[s][q].dbl;  // 0 off the start rank, and board[0] is off the board
      if (board[d] == Empty) p = Add(p, q, d, 0, 0, MoveDoublePush);
    }
  }
  p = PawnCaptureMoves(p, q);
  return p;
}
}  // namespace

// Unit step from one square to another on the same rank, file or diagonal, else 0, and the
// sliders that move along that line; indexed by the difference of the squares plus 119.
namespace {
struct LineSteps {
  int8_t step[239];
  uint8_t sliders[239];
  LineSteps() : step{}, sliders{} {
    for (int df = -7; df <= 7; df++)
      for (int dr = -7; dr <= 7; dr++) {
        if (df == 0 && dr == 0) continue;
        if (df != 0 && dr != 0 && df != dr && df != -dr) continue;
        int sf = df > 0 ? 1 : df < 0 ? -1 : 0, sr = dr > 0 ? 1 : dr < 0 ? -1 : 0;
        step[16 * dr + df + 119] = int8_t(16 * sr + sf);
        sliders[16 * dr + df + 119] = (df && dr) ? (Bishop | Queen) : (Rook | Queen);
      }
  }
} lineSteps;
}  // namespace

// Squares given a pin direction by the last run; at most eight pieces can be pinned.
uint8_t pinnedSquares[8];
int pinnedCount = 0;

// Walks only the lines from the king on which an enemy slider of the right kind stands; the
// checks and pins found are those of a scan of all eight rays.
void FindChecksAndPins() {
  const int s = sideToMove, o = 1 - s, k0 = kingSquare[s];
  checkCount = 0;
  checkers[0].direction = checkers[1].direction = 0;
  // Only the pins of the last run can be non-zero: clearing them clears every own square.
  for (int i = 0; i < pinnedCount; i++) pinDirection[pinnedSquares[i]] = 0;
  pinnedCount = 0;
  if (k0 == 0) return;
  for (int i = 0; i < pieceCount[o]; i++) {
    const int sq = pieceList[o][i].square;
    // One test for "a slider on a line it moves along": the piece type alone would mispredict.
    if (!(pieceList[o][i].piece & lineSteps.sliders[sq - k0 + 119])) continue;
    const int step = lineSteps.step[sq - k0 + 119];
    int t = k0 + step;
    while (board[t] == Empty) t += step;
    if (t == sq) {
      RecordChecker(sq, step);
    } else if ((board[t] & 1) == s) {
      int b = t + step;
      while (board[b] == Empty) b += step;
      if (b == sq) {
        pinDirection[t] = int16_t(step);
        pinnedSquares[pinnedCount++] = uint8_t(t);
      }
    }
  }
  const uint8_t enemyKnight = uint8_t(o | Knight), enemyPawn = uint8_t(o | Pawn);
  for (int i = 0; i < 8 && knightTargets[k0][i]; i++)
    if (board[knightTargets[k0][i]] == enemyKnight) RecordChecker(knightTargets[k0][i], 0);
  for (int i = 0; i < 2; i++) {
    int t = pawnCaptures[s][k0][i];
    if (t && board[t] == enemyPawn) RecordChecker(t, 0);
  }
}

// Captures of one pawn: both diagonals the pin allows, en passant with the rank test.
Move* gen::PawnCaptureMoves(Move* p, int q) {
  const int s = sideToMove, o = 1 - s, pin = pinDirection[q];
  for (int c = 0; c < 2; c++) {
    if (!MayMoveAlong(pin, pawnCaptureDirections[s][c])) continue;
    int t = pawnCaptures[s][q][c];
    if (!t) continue;
    if (t == enPassantSquare[ply]) {
      const int k0 = kingSquare[s];
      bool legal = true;
      if (RankOf(k0) == RankOf(q)) {
        // Both pawns leave the king's rank: a rook or queen behind them would give check.
        int victim = s == White ? t - 16 : t + 16;
        uint8_t own = board[q], other = board[victim];
        board[q] = Empty;
        board[victim] = Empty;
        for (int k = 2; k < 4 && legal; k++) {
          int square;
          uint8_t code;
          if (FirstPieceOnRay(straightRays[k0][k], 14, square, code) &&
              (code == (o | Rook) || code == (o | Queen)))
            legal = false;
        }
        board[q] = own;
        board[victim] = other;
      }
      if (legal) p = Add(p, q, t, uint8_t(o | Pawn), 0, MoveEnPassant | MoveCapture);
    } else if (IsEnemy(board[t], s)) {
      if (RankOf(q) == PromotionRank(s))
        p = AddPromotions(p, s, q, t, board[t]);
      else
        p = Add(p, q, t, board[t], 0, MoveCapture);
    }
  }
  return p;
}

Move* gen::GenerateKingMoves(Move* p, int q) {
  const int s = sideToMove, o = 1 - s;
  const int dir0 = checkers[0].direction, dir1 = checkers[1].direction;
  // Off the board while testing, so that squares behind it on a checking line count as attacked.
  board[kingSquare[s]] = Empty;
  for (int pass = 0; pass < 2; pass++) {
    for (int k = 0; k < 4; k++) {
      int t = pass == 0 ? straightRays[q][k][0] : diagonalRays[q][k][0];
      int d = pass == 0 ? rookDirections[k] : bishopDirections[k];
      if (!t) continue;
      uint8_t code = board[t];
      if (code == Empty) {
        if (d != dir0 && d != dir1 && d != -dir0 && d != -dir1 && !IsAttacked(t, o)) p = Add(p, q, t, 0, 0, 0);
      } else if (IsEnemy(code, s)) {
        if (d != -dir0 && d != -dir1 && !IsAttacked(t, o)) p = Add(p, q, t, code, 0, MoveCapture);
      }
    }
  }
  if (checkCount == 0) {
    const uint8_t rights = castlingRights[ply];
    const int base = s == White ? 0 : 112;  // e1 -> e8
    if ((rights & (s == White ? CastleWhiteShort : CastleBlackShort)) && board[f1 + base] == Empty &&
        board[g1 + base] == Empty && !IsAttacked(f1 + base, o) && !IsAttacked(g1 + base, o))
      p = Add(p, e1 + base, g1 + base, 0, 0, MoveCastleShort);
    if ((rights & (s == White ? CastleWhiteLong : CastleBlackLong)) && board[d1 + base] == Empty &&
        board[c1 + base] == Empty && board[b1 + base] == Empty && !IsAttacked(d1 + base, o) &&
        !IsAttacked(c1 + base, o))
      p = Add(p, e1 + base, c1 + base, 0, 0, MoveCastleLong);
  }
  board[kingSquare[s]] = uint8_t(s | King);
  return p;
}

Move* gen::PawnCapturesChecker(Move* p, const CheckInfo& c) {
  const int s = sideToMove, o = 1 - s, e = c.square;
  const uint8_t ownPawn = uint8_t(s | Pawn), x = board[e];
  for (int i = 0; i < 2; i++) {
    int t = pawnCaptures[o][e][i], step = pawnCaptureDirections[o][i];
    if (t && board[t] == ownPawn && MayMoveAlong(pinDirection[t], step)) {
      if (RankOf(t) == PromotionRank(s))
        p = AddPromotions(p, s, t, e, x);
      else
        p = Add(p, t, e, x, 0, MoveCapture);
    }
  }
  const int behind = e + (s == White ? 16 : -16);
  if (enPassantSquare[ply] == behind) {
    for (int side : {e + 1, e - 1})
      if (board[side] == ownPawn && MayMoveAlong(pinDirection[side], behind - side))
        p = Add(p, side, behind, x, 0, MoveEnPassant | MoveCapture);
  }
  return p;
}

Move* gen::CaptureChecker(Move* p, const CheckInfo& c) {
  const int s = sideToMove, e = c.square;
  const uint8_t x = board[e];
  p = PawnCapturesChecker(p, c);
  const uint8_t ownKnight = uint8_t(s | Knight);
  for (int i = 0; i < 8 && knightTargets[e][i]; i++) {
    int t = knightTargets[e][i];
    if (board[t] == ownKnight && pinDirection[t] == 0) p = Add(p, t, e, x, 0, MoveCapture);
  }
  for (int pass = 0; pass < 2; pass++) {
    const uint8_t slider = uint8_t(s | (pass == 0 ? Bishop : Rook)), queen = uint8_t(s | Queen);
    for (int k = 0; k < 4; k++) {
      int step = pass == 0 ? bishopDirections[k] : rookDirections[k];
      if (step == -c.direction) continue;
      int t = FirstOccupied(pass == 0 ? diagonalRays[e][k] : straightRays[e][k]);
      if (t && (board[t] == slider || board[t] == queen) && MayMoveAlong(pinDirection[t], step))
        p = Add(p, t, e, x, 0, MoveCapture);
    }
  }
  return p;
}

Move* gen::BlockCheck(Move* p, const CheckInfo& c) {
  const int s = sideToMove, o = 1 - s, k0 = kingSquare[s], d = c.direction;
  const uint8_t ownPawn = uint8_t(s | Pawn), ownKnight = uint8_t(s | Knight), ownQueen = uint8_t(s | Queen);
  const int thirdRank = s == White ? 3 : 6;
  for (int b = k0 + d; b != c.square; b += d) {
    // 1. a pawn push onto b, single or double
    int r = pawnPushes[o][b].single, candidate = r;
    bool isDouble = false;
    if (board[r] == Empty && RankOf(r) == thirdRank) {
      candidate = pawnPushes[o][r].single;
      isDouble = true;
    }
    if (board[candidate] == ownPawn) {
      int pin = pinDirection[candidate];
      if (pin == 0 || pin == 16 || pin == -16) {
        if (RankOf(candidate) == PromotionRank(s))
          p = AddPromotions(p, s, candidate, b, 0);
        else
          p = Add(p, candidate, b, 0, 0, isDouble ? MoveDoublePush : 0);
      }
    }
    // 2. knights
    for (int i = 0; i < 8 && knightTargets[b][i]; i++) {
      int t = knightTargets[b][i];
      if (board[t] == ownKnight && pinDirection[t] == 0) p = Add(p, t, b, 0, 0, 0);
    }
    // 3.-4. sliders
    for (int pass = 0; pass < 2; pass++) {
      const uint8_t slider = uint8_t(s | (pass == 0 ? Bishop : Rook));
      for (int k = 0; k < 4; k++) {
        int step = pass == 0 ? bishopDirections[k] : rookDirections[k];
        int t = FirstOccupied(pass == 0 ? diagonalRays[b][k] : straightRays[b][k]);
        if (t && (board[t] == slider || board[t] == ownQueen) && MayMoveAlong(pinDirection[t], step))
          p = Add(p, t, b, 0, 0, 0);
      }
    }
  }
  return p;
}

// Evasions with one or two checkers, in the order the search expects.
Move* gen::GenerateEvasions(Move* p) {
  const int k0 = kingSquare[sideToMove];
  if (checkCount == 1) {
    p = CaptureChecker(p, checkers[0]);
    if (checkers[0].direction != 0 && k0 + checkers[0].direction != checkers[0].square)
      p = BlockCheck(p, checkers[0]);
  }
  p = GenerateKingMoves(p, k0);
  return p;
}

void gen::FinishList(Move* buf, int n, Move*& list, int& count) {
  count = n;
  if (n > 0) {
    list = buf;
    liveMoveLists++;
  } else {
    ReturnMoveBlock(buf);
  }
}

void GenerateMoves(Move*& list, int& count) {
  FindChecksAndPins();
  if (checkCount > 2) {
    Say("Error (times in check): %d\n", checkCount);
    count = 0;
    return;
  }
  const int s = sideToMove;
  Move* const buf = AllocateMoveBlock();
  Move* p = buf;
  if (checkCount == 0) {
    for (int i = 0; i < pieceCount[s]; i++) {
      const int q = pieceList[s][i].square;
      const uint8_t code = pieceList[s][i].piece;
      if (code & Pawn) {
        p = GeneratePawnMoves(p, q);
      } else if (code & Knight) {
        if (pinDirection[q]) continue;
        for (int j = 0; j < 8 && knightTargets[q][j]; j++) {
          int t = knightTargets[q][j];
          uint8_t target = board[t];
          if (target == Empty)
            p = Add(p, q, t, 0, 0, 0);
          else if (IsEnemy(target, s))
            p = Add(p, q, t, target, 0, MoveCapture);
        }
      } else if (code & King) {
        p = GenerateKingMoves(p, q);
      } else {
        if (code & (Bishop | Queen)) p = SliderMoves<true>(p, q, s, pinDirection[q]);
        if (code & (Rook | Queen)) p = SliderMoves<false>(p, q, s, pinDirection[q]);
      }
    }
  } else {
    p = GenerateEvasions(p);
  }
  FinishList(buf, int(p - buf), list, count);
  generatorCalls++;
  movesGenerated += uint32_t(count);
}

bool IsAttacked(int t, int colour) {
  const int c = colour == 1 ? White : Black;
  const uint8_t pawn = uint8_t(c | Pawn), knight = uint8_t(c | Knight), bishop = uint8_t(c | Bishop),
                rook = uint8_t(c | Rook), queen = uint8_t(c | Queen), king = uint8_t(c | King);
  // The answer does not depend on the order of the tests; the cheap ones come first.
  for (int i = 0; i < 2; i++) {
    int from = pawnCaptures[1 - c][t][i];
    if (from && board[from] == pawn) return true;
  }
  for (int i = 0; i < 8 && knightTargets[t][i]; i++)
    if (board[knightTargets[t][i]] == knight) return true;
  // The king stands where kingSquare says (a position has one king a side); on the 16-wide
  // board a neighbour differs by one of eight steps and no step wraps round an edge.
  const int kingAt = kingSquare[c];
  if (kingAt && board[kingAt] == king) {
    const int d = t > kingAt ? t - kingAt : kingAt - t;
    if (d == 1 || d == 15 || d == 16 || d == 17) return true;
  }
  for (int k = 0; k < 4; k++) {
    int a = FirstOccupied(diagonalRays[t][k]);
    if (a && (board[a] == bishop || board[a] == queen)) return true;
    a = FirstOccupied(straightRays[t][k]);
    if (a && (board[a] == rook || board[a] == queen)) return true;
  }
  return false;
}

bool FirstPieceOnRay(const uint16_t* ray, int maxCount, int& square, uint8_t& code) {
  for (int i = 0; i < maxCount && ray[i]; i++) {
    uint8_t c = board[ray[i]];
    if (c == Empty) continue;
    if (c == OffBoard) return false;
    square = ray[i];
    code = c;
    return true;
  }
  return false;
}
