// eval/eval_tables.cpp — piece values, material census, piece-square tables and positional sums.
#include <cstdio>
#include <cstring>
#include "board/board.h"
#include "config/config.h"
#include "eval/eval.h"

EvalValues evalValues;

namespace {
// The tables as they stand in the engine's design, rank 8 first, files a..h.
using Printed = int16_t[8][8];
constexpr Printed pawnPrinted = {{0, 0, 0, 0, 0, 0, 0, 0},         {16, 16, 16, 6, 6, 16, 16, 16},
                                 {0, 0, 0, 16, 12, -10, -10, -10}, {0, 0, 0, 16, 12, -5, -5, -5},
                                 {0, 1, 6, 16, 12, 6, 1, 0},       {0, 1, 5, 8, 8, 5, 1, 0},
                                 {0, 0, 0, 16, 12, -5, -5, -5},    {0, 0, 0, 16, 12, -10, -10, -10}};
constexpr Printed pawnEndPrinted = {{0, 0, 0, 0, 0, 0, 0, 0},         {16, 16, 16, 6, 6, 16, 16, 16},
                                    {0, 0, 0, 16, 12, -10, -10, -10}, {0, 0, 0, 16, 12, -5, -5, -5},
                                    {0, 1, 6, 16, 12, 6, 1, 0},       {0, 1, 5, 8, 8, 5, 1, 0},
                                    {2, 3, 4, 6, 6, 4, 3, 2},         {8, 8, 8, 8, 8, 8, 8, 8}};
constexpr Printed knightPrinted = {{-16, -16, -16, -16, -16, -16, -16, -16},
                                   {-16, -10, -8, -8, -8, -8, -10, -16},
                                   {-10, 0, 3, 4, 4, 3, 0, -10},
                                   {-8, 4, 16, 16, 16, 7, 4, -8},
                                   {-8, 4, 16, 16, 16, 6, 4, -8},
                                   {-8, 2, 16, 16, 16, 5, 2, -8},
                                   {-8, 1, 5, 5, 5, 5, 1, -8},
                                   {-10, -3, 1, 3, 3, 1, -3, -10}};
constexpr Printed bishopPrinted = {{0, -16, 0, 0, -16, 0, 0, 0},     {13, 10, 10, 10, 10, 10, 10, 13},
                                   {11, 14, 12, 12, 12, 12, 14, 11}, {13, 14, 16, 16, 16, 16, 14, 13},
                                   {12, 13, 15, 17, 17, 15, 14, 12}, {11, 12, 13, 14, 14, 13, 12, 11},
                                   {10, 10, 11, 11, 11, 11, 10, 10}, {8, 12, 8, 9, 9, 8, 12, 8}};
constexpr Printed rookPrinted = {{0, 0, 0, 0, 0, 0, 0, 0},         {10, 11, 12, 13, 13, 12, 11, 10},
                                 {10, 11, 12, 13, 13, 12, 11, 10}, {7, 8, 9, 10, 10, 9, 8, 7},
                                 {0, 1, 2, 3, 3, 2, 1, 0},         {0, 1, 2, 3, 3, 2, 1, 0},
                                 {0, 1, 2, 3, 3, 2, 1, 0},         {8, 8, 8, 8, 8, 8, 8, 8}};
constexpr Printed queenPrinted = {{-16, 0, 0, 0, 0, 0, 0, 0},  {7, 8, 8, 7, 6, 5, 0, 0},    {7, 8, 8, 7, 6, 5, 0, 0},
                                  {16, 16, 16, 7, 6, 5, 0, 0}, {16, 16, 16, 8, 7, 6, 0, 0}, {8, 9, 9, 8, 7, 6, 0, 0},
                                  {7, 8, 8, 7, 6, 5, 0, 0},    {8, 8, 8, 8, 8, 8, 0, 0}};
constexpr Printed kingPrinted = {{0, 10, 20, 40, 40, 20, 10, 0},       {10, 30, 50, 70, 70, 50, 30, 10},
                                 {20, 50, 80, 110, 110, 80, 50, 20},   {40, 70, 110, 160, 160, 110, 70, 40},
                                 {40, 70, 110, 160, 160, 110, 70, 40}, {20, 50, 80, 110, 110, 80, 50, 20},
                                 {10, 30, 50, 70, 70, 50, 30, 10},     {0, 10, 20, 40, 40, 20, 10, 0}};

// Divides the printed values, never what an array already holds, so repeated runs agree.
void ScaleInto(int16_t* table, const Printed& printed, int divisor) {
  memset(table, 0, sizeof(int16_t) * SquareCount);
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) table[SquareOf(file, rank)] = int16_t(printed[8 - rank][file - 1] / divisor);
}

int Divisor(int32_t pawn) {
  int s = pawn > 0 ? 1000 / pawn : 1;
  return s < 1 ? 1 : s;
}

}  // namespace

void SetPieceValues(BoardContext& ctx) {
  const EvalValues& e = evalValues;
  const int64_t half = e.middle.pawn / 2;
  const int64_t bishopBonus = !e.bishopBonus ? 0 : e.bishopDoubleBonus ? 2 * half : half;
  const int64_t rookBonus = e.rookBonus ? half : 0;
  const PhaseValues& v = e.endgameActive ? e.endgame : e.middle;
  // Settings can hold any 32-bit value: add in 64 bits, keep the table's 16.
  const int64_t values[6] = {v.pawn, v.knight, v.bishop + bishopBonus, v.rook + rookBonus, v.queen, v.king};
  static const uint8_t types[6] = {Pawn, Knight, Bishop, Rook, Queen, King};
  memset(ctx.terms.pieceValue, 0, sizeof(ctx.terms.pieceValue));
  for (int i = 0; i < 6; i++) {
    ctx.terms.pieceValue[types[i] | White] = int16_t(uint16_t(uint64_t(values[i])));
    ctx.terms.pieceValue[types[i] | Black] = int16_t(uint16_t(uint64_t(values[i])));
  }
}

// The middle-game king table is divided to zero, every other table once.  Divided once, it rewarded a
// central king (e2 worth 10 more than e1, e4 22), and the engine walked its king up the board in the
// opening (1.e4 e5 2.Ke2 at shallow depths).  Against the engine that divided every table once, at
// 10+0.1 with balanced openings and colours reversed: this rule +5 +- 30 Elo in 400 games (175 wins,
// 56 draws, 169 losses; king moves other than castling in the first 20 moves fell from 357 to 69);
// zeroing the whole middle-game set -12 +- 50 in 150 games (58 wins, 29 draws, 63 losses), and +5 +- 46
// in 200 games at 5+0.05, as with no table left the pieces lose the small values that steer them.
void ScaleEvalTables() {
  EvalValues& e = evalValues;
  const int middle = Divisor(e.middle.pawn), end = Divisor(e.endgame.pawn);
  ScaleInto(e.pawnTableMiddle, pawnPrinted, middle);
  ScaleInto(e.bishopTableMiddle, bishopPrinted, middle);
  ScaleInto(e.rookTableMiddle, rookPrinted, middle);
  ScaleInto(e.queenTableMiddle, queenPrinted, middle);
  memset(e.kingTableMiddle, 0, sizeof(e.kingTableMiddle));
  ScaleInto(e.pawnTableEnd, pawnEndPrinted, end);
  ScaleInto(e.bishopTableEnd, bishopPrinted, end);
  ScaleInto(e.rookTableEnd, rookPrinted, end);
  ScaleInto(e.queenTableEnd, queenPrinted, end);
  ScaleInto(e.kingTableEnd, kingPrinted, end);
  // The knight array serves both phases: it follows the phase being played.
  ScaleInto(e.knightTable, knightPrinted, e.endgameActive ? end : middle);
}

namespace {
// Non-king pieces of each kind and colour on the board.
void CountPieces(BoardContext& ctx, int (&count)[2][5]) {
  memset(count, 0, sizeof(count));
  static const uint8_t types[5] = {Pawn, Knight, Bishop, Rook, Queen};
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      uint8_t code = ctx.position.board[SquareOf(file, rank)];
      for (int t = 0; t < 5; t++)
        if (code & types[t]) count[code & 1][t]++;
    }
}
}  // namespace

void MaterialCensus(BoardContext& ctx, uint8_t engineSide) {
  EvalValues& e = evalValues;
  int(&count)[2][5] = e.censusCount;
  CountPieces(ctx, count);
  enum { P, N, B, R, Q };
  // The last pawn on the board is worth twice as much.
  if (!e.pawnValuesDoubled && count[White][P] + count[Black][P] == 1) {
    e.pawnValuesDoubled = 1;
    e.middle.pawn = int32_t(uint32_t(e.middle.pawn) * 2u);
    e.endgame.pawn = int32_t(uint32_t(e.endgame.pawn) * 2u);
  }
  // Value adjustments seen from the engine's side.
  const int own = engineSide, other = 1 - engineSide;
  if (count[own][Q] < count[other][Q]) {
    if (count[own][R] == 2) e.rookBonus = 1;
    if (count[own][B] == 2) e.bishopDoubleBonus = 1;
  }
  if (count[own][B] < count[other][B] && count[own][R] == 2) e.rookBonus = 1;
  if (count[own][R] < count[other][R] && count[own][B] == 2) e.bishopBonus = 1;
  if (count[own][N] < count[other][N] && count[own][B] == 2) e.bishopBonus = 1;
  // Bonuses the engine no longer has the pieces for go.
  if (e.bishopBonus && count[own][B] < 2) e.bishopBonus = e.bishopDoubleBonus = 0;
  if (e.rookBonus && count[own][R] < 2) e.rookBonus = 0;
  // Captures cost more from now on, and the values and tables follow the adjusted pawn and flags.
  ctx.terms.exchangeBonus = 80;
  SetPieceValues(ctx);
  ScaleEvalTables();
}

void BuildEvalTables(BoardContext& ctx) {
  memset(ctx.terms.pawnEvalTable, 0, sizeof(ctx.terms.pawnEvalTable));
  memset(ctx.terms.knightEvalTable, 0, sizeof(ctx.terms.knightEvalTable));
  memset(ctx.terms.bishopEvalTable, 0, sizeof(ctx.terms.bishopEvalTable));
  memset(ctx.terms.rookEvalTable, 0, sizeof(ctx.terms.rookEvalTable));
  memset(ctx.terms.queenEvalTable, 0, sizeof(ctx.terms.queenEvalTable));
  memset(ctx.terms.kingEvalTable, 0, sizeof(ctx.terms.kingEvalTable));
  const EvalValues& e = evalValues;
  const bool end = e.endgameActive;
  const int16_t* pawnT = end ? e.pawnTableEnd : e.pawnTableMiddle;
  const int16_t* bishopT = end ? e.bishopTableEnd : e.bishopTableMiddle;
  const int16_t* rookT = end ? e.rookTableEnd : e.rookTableMiddle;
  const int16_t* queenT = end ? e.queenTableEnd : e.queenTableMiddle;
  const int16_t* kingT = end ? e.kingTableEnd : e.kingTableMiddle;
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank);
      for (int c = 0; c < 2; c++) {
        ctx.terms.knightEvalTable[c][s] = e.knightTable[s];
        ctx.terms.bishopEvalTable[c][s] = bishopT[s];
        ctx.terms.rookEvalTable[c][s] = rookT[s];
        ctx.terms.queenEvalTable[c][s] = queenT[s];
        ctx.terms.kingEvalTable[c][s] = kingT[s];
      }
      // Pawns are pushed on in the endgame and held back in the middle game.
      ctx.terms.pawnEvalTable[White][s] = int16_t(pawnT[s] + 6 * (end ? rank : 9 - rank));
      ctx.terms.pawnEvalTable[Black][s] = int16_t(pawnT[s] + 6 * (end ? 9 - rank : rank));
    }
  ComputePositionalSums(ctx);
}

bool printPositionalSumsLine = true;

void ComputePositionalSums(BoardContext& ctx) {
  for (int c : {White, Black}) {
    int16_t sum = 0;
    for (int i = 0; i < ctx.position.pieceCount[c]; i++)
      sum = int16_t(sum + GetEvalTable(ctx, ctx.position.pieceList[c][i].piece)[ctx.position.pieceList[c][i].square]);
    ctx.position.positionalSum[c] = sum;
    if (c == White && printPositionalSumsLine) Say("\n");
  }
}

void TakeEvalValues(const Settings& from) {
  evalValues.middle = {from.pawnValue, from.knightValue, from.bishopValue,
                       from.rookValue, from.queenValue,  from.kingValue};
  evalValues.endgame = {from.pawnValueEndgame, from.knightValueEndgame, from.bishopValueEndgame,
                        from.rookValueEndgame, from.queenValueEndgame,  from.kingValueEndgame};
  evalValues.pawnValuesDoubled = 0;
}

void ResetEvalState(BoardContext& ctx) {
  evalValues.bishopBonus = 1;
  evalValues.bishopDoubleBonus = 0;
  evalValues.rookBonus = 0;
  evalValues.endgameActive = 0;
  ctx.terms.exchangeBonus = 30;
}
