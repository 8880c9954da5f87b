// tests/eval/eval_tables_test.cpp — piece values, the material census, piece-square tables and positional sums.
#include <gtest/gtest.h>
#include <string>
#include "board/board.h"
#include "config/config.h"
#include "eval/eval.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

namespace {

// Checks the numbers the evaluation works with: scaled piece-square tables, the per-colour tables
// built from them, piece values, the bonus flags set by the material census, and the positional
// sums. Expected values come from design tables typed in here, so a change to the engine's tables
// has to be matched in this copy. The tests follow the engine's own path: settings are taken into
// evalValues, SetPieceValues and ScaleEvalTables work from those, and BuildEvalTables fills terms.
// These are globals that the tests change freely, so the fixture resets the engine before and
// after each test.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a' + 1, name[1] - '0'); }

// The tables as designed, rank 8 first, before they are brought to the unit of the piece values.
using Design = int[8][8];
// Row 0 is rank 8 and column 0 is the a-file, so f6 is row 2, column 5 and holds -10.
const Design pawnDesign = {{0, 0, 0, 0, 0, 0, 0, 0},         {16, 16, 16, 6, 6, 16, 16, 16},
                           {0, 0, 0, 16, 12, -10, -10, -10}, {0, 0, 0, 16, 12, -5, -5, -5},
                           {0, 1, 6, 16, 12, 6, 1, 0},       {0, 1, 5, 8, 8, 5, 1, 0},
                           {0, 0, 0, 16, 12, -5, -5, -5},    {0, 0, 0, 16, 12, -10, -10, -10}};
// Differs from the middle-game design on ranks 2 and 1 only; e2, for example, is 6 here and 12
// there.
const Design pawnEndDesign = {{0, 0, 0, 0, 0, 0, 0, 0},         {16, 16, 16, 6, 6, 16, 16, 16},
                              {0, 0, 0, 16, 12, -10, -10, -10}, {0, 0, 0, 16, 12, -5, -5, -5},
                              {0, 1, 6, 16, 12, 6, 1, 0},       {0, 1, 5, 8, 8, 5, 1, 0},
                              {2, 3, 4, 6, 6, 4, 3, 2},         {8, 8, 8, 8, 8, 8, 8, 8}};
// One design serves both phases, because the engine keeps a single knight array and changes its
// divisor. The rows are not symmetric between the wings: c5 holds 16 but f5 holds 7.
const Design knightDesign = {{-16, -16, -16, -16, -16, -16, -16, -16},
                             {-16, -10, -8, -8, -8, -8, -10, -16},
                             {-10, 0, 3, 4, 4, 3, 0, -10},
                             {-8, 4, 16, 16, 16, 7, 4, -8},
                             {-8, 4, 16, 16, 16, 6, 4, -8},
                             {-8, 2, 16, 16, 16, 5, 2, -8},
                             {-8, 1, 5, 5, 5, 5, 1, -8},
                             {-10, -3, 1, 3, 3, 1, -3, -10}};
const Design bishopDesign = {{0, -16, 0, 0, -16, 0, 0, 0},     {13, 10, 10, 10, 10, 10, 10, 13},
                             {11, 14, 12, 12, 12, 12, 14, 11}, {13, 14, 16, 16, 16, 16, 14, 13},
                             {12, 13, 15, 17, 17, 15, 14, 12}, {11, 12, 13, 14, 14, 13, 12, 11},
                             {10, 10, 11, 11, 11, 11, 10, 10}, {8, 12, 8, 9, 9, 8, 12, 8}};
const Design rookDesign = {{0, 0, 0, 0, 0, 0, 0, 0},         {10, 11, 12, 13, 13, 12, 11, 10},
                           {10, 11, 12, 13, 13, 12, 11, 10}, {7, 8, 9, 10, 10, 9, 8, 7},
                           {0, 1, 2, 3, 3, 2, 1, 0},         {0, 1, 2, 3, 3, 2, 1, 0},
                           {0, 1, 2, 3, 3, 2, 1, 0},         {8, 8, 8, 8, 8, 8, 8, 8}};
const Design queenDesign = {{-16, 0, 0, 0, 0, 0, 0, 0},  {7, 8, 8, 7, 6, 5, 0, 0},    {7, 8, 8, 7, 6, 5, 0, 0},
                            {16, 16, 16, 7, 6, 5, 0, 0}, {16, 16, 16, 8, 7, 6, 0, 0}, {8, 9, 9, 8, 7, 6, 0, 0},
                            {7, 8, 8, 7, 6, 5, 0, 0},    {8, 8, 8, 8, 8, 8, 0, 0}};
// Symmetric in both files and ranks, so a mirrored lookup would go unnoticed in this table; the
// pawn, knight and bishop designs are the ones that reveal it. It is compared with the endgame
// table only.
const Design kingDesign = {{0, 10, 20, 40, 40, 20, 10, 0},       {10, 30, 50, 70, 70, 50, 30, 10},
                           {20, 50, 80, 110, 110, 80, 50, 20},   {40, 70, 110, 160, 160, 110, 70, 40},
                           {40, 70, 110, 160, 160, 110, 70, 40}, {20, 50, 80, 110, 110, 80, 50, 20},
                           {10, 30, 50, 70, 70, 50, 30, 10},     {0, 10, 20, 40, 40, 20, 10, 0}};

// The board arrays have more entries than the 64 squares, and this tells the two apart. It must be
// asked before a design is indexed, since a border square would give a row or column outside 0 to
// 7.
bool Playable(int s) { return FileOf(s) >= 1 && FileOf(s) <= 8 && RankOf(s) >= 1 && RankOf(s) <= 8; }

// Every board entry is the designed value divided by 1000 / pawn value, truncated toward zero.
void ExpectScaled(const int16_t* table, const Design& design, int divisor, const char* name) {
  for (int s = 0; s < SquareCount; s++) {
    // Entries outside the playable squares must be 0, so the whole array is checked and not just
    // its 64 squares. For d4 the king design gives row 4, column 3, which is 160, and 160 / 6 is
    // 26.
    const int expected = Playable(s) ? design[8 - RankOf(s)][FileOf(s) - 1] / divisor : 0;
    // The assertion leaves only this helper, so one wrong table reports its first bad square and
    // the caller goes on to the next table.
    ASSERT_EQ(table[s], expected) << name << " square " << s << " divisor " << divisor;
  }
}

void ExpectZero(const int16_t* table, const char* name) {
  for (int s = 0; s < SquareCount; s++) ASSERT_EQ(table[s], 0) << name << " square " << s;
}

// Every table is divided once, except the middle-game king table, which is divided to zero.
void ExpectAllScaled(int middle, int end, bool endgame) {
  ExpectScaled(evalValues.pawnTableMiddle, pawnDesign, middle, "pawnTableMiddle");
  ExpectScaled(evalValues.bishopTableMiddle, bishopDesign, middle, "bishopTableMiddle");
  ExpectScaled(evalValues.rookTableMiddle, rookDesign, middle, "rookTableMiddle");
  ExpectScaled(evalValues.queenTableMiddle, queenDesign, middle, "queenTableMiddle");
  ExpectZero(evalValues.kingTableMiddle, "kingTableMiddle");
  ExpectScaled(evalValues.pawnTableEnd, pawnEndDesign, end, "pawnTableEnd");
  ExpectScaled(evalValues.bishopTableEnd, bishopDesign, end, "bishopTableEnd");
  ExpectScaled(evalValues.rookTableEnd, rookDesign, end, "rookTableEnd");
  ExpectScaled(evalValues.queenTableEnd, queenDesign, end, "queenTableEnd");
  ExpectScaled(evalValues.kingTableEnd, kingDesign, end, "kingTableEnd");
  // The one knight array follows the phase that was active at the last scaling, so the caller has
  // to say which divisor applies.
  ExpectScaled(evalValues.knightTable, knightDesign, endgame ? end : middle, "knightTable");
}

// The evaluation's values are process-wide and these tests change them: each test starts from them
// as the program set them up, at the settings' values, and puts them back for the tests after it.
class EvalTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(settings.pawnValue, 140) << "default settings expected";
    ASSERT_EQ(settings.pawnValueEndgame, 160);
    ASSERT_EQ(evalValues.middle.pawn, 140) << "a test before this one left the evaluation's values changed";
    ASSERT_EQ(evalValues.endgameActive, 0);
    saved = evalValues;
  }
  void TearDown() override {
    PutValuesBack();
    printPositionalSumsLine = false;
  }
  void PutValuesBack() { evalValues = saved; }
  EvalValues saved;
};

// 1000 / 140 = 7 in the middle game, 1000 / 160 = 6 in the endgame; -10 / 7 is -1, not -2.
TEST_F(EvalTables, StaticTablesHoldDesignValuesOverTheDivisor) {
  ExpectAllScaled(7, 6, false);
  // The design value is -10, and integer division truncates toward zero; rounding down would give
  // -2.
  EXPECT_EQ(evalValues.pawnTableMiddle[Sq("f6")], -1);
  EXPECT_EQ(evalValues.kingTableEnd[Sq("d4")], 26);
}

// Scaling starts from the design values each time, so running it again changes nothing.
TEST_F(EvalTables, RepeatedScalingGivesTheSameTables) {
  ScaleEvalTables();
  ScaleEvalTables();
  ExpectAllScaled(7, 6, false);
  evalValues.endgameActive = 1;
  ScaleEvalTables();
  ExpectAllScaled(7, 6, true);
  EXPECT_EQ(evalValues.knightTable[Sq("f4")], 1) << "the knight array follows the endgame divisor";
}

TEST_F(EvalTables, EvaluationTablesAddThePawnRankTermAndAreNotMirrored) {
  const auto board = NewStartBoard();
  const IncrementalTerms& terms = board->terms;
  BuildEvalTables(*board);
  EXPECT_EQ(terms.pawnEvalTable[White][Sq("e2")], 12 / 7 + 42);
  EXPECT_EQ(terms.pawnEvalTable[Black][Sq("e7")], 6 / 7 + 42);
  EXPECT_EQ(terms.pawnEvalTable[White][Sq("e7")], 6 / 7 + 12);
  EXPECT_EQ(terms.bishopEvalTable[White][b8], -16 / 7);
  EXPECT_EQ(terms.bishopEvalTable[Black][b8], -16 / 7) << "both colours read the square itself";
  EXPECT_EQ(terms.bishopEvalTable[Black][b1], 12 / 7);
  EXPECT_EQ(terms.kingEvalTable[White][Sq("e2")], 0) << "no middle-game reward for a king off its home square";
  const int16_t(*const tables[6])[SquareCount] = {terms.pawnEvalTable, terms.knightEvalTable, terms.bishopEvalTable,
                                                  terms.rookEvalTable, terms.queenEvalTable,  terms.kingEvalTable};
  for (auto table : tables)
    for (int s = 0; s < SquareCount; s++) {
      if (!Playable(s)) {
        ASSERT_EQ(table[White][s], 0) << s;
        ASSERT_EQ(table[Black][s], 0) << s;
      } else if (table != terms.pawnEvalTable) {
        ASSERT_EQ(table[White][s], table[Black][s]) << s;
      }
    }

  evalValues.endgameActive = 1;
  ScaleEvalTables();
  BuildEvalTables(*board);
  EXPECT_EQ(terms.pawnEvalTable[White][Sq("e7")], 6 / 6 + 42);
  EXPECT_EQ(terms.pawnEvalTable[White][Sq("e2")], 6 / 6 + 12);
  EXPECT_EQ(terms.pawnEvalTable[Black][Sq("e2")], 6 / 6 + 42);
  EXPECT_EQ(terms.kingEvalTable[Black][Sq("d5")], 160 / 6);
}

TEST_F(EvalTables, PieceValuesFollowPhaseAndBonusFlags) {
  struct Row {
    int endgame, bishop, bishopDouble, rook;
    int pawn, knight, bishopValue, rookValue, queen, king;
  };
  const Row rows[] = {
      {0, 1, 0, 0, 140, 400, 470, 600, 1200, 3200},  // the flags as at start-up
      {1, 1, 0, 0, 160, 440, 530, 640, 1200, 3200}, {0, 1, 1, 1, 140, 400, 540, 670, 1200, 3200},
      {0, 0, 1, 0, 140, 400, 400, 600, 1200, 3200},  // the double bonus needs the bishop bonus
      {1, 0, 0, 1, 160, 440, 460, 710, 1200, 3200},  // half a middle-game pawn, also in the endgame
  };
  const auto board = NewStartBoard();
  const IncrementalTerms& terms = board->terms;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "endgame " << row.endgame << " flags " << row.bishop << row.bishopDouble
                                    << row.rook);
    evalValues.endgameActive = row.endgame;
    evalValues.bishopBonus = row.bishop;
    evalValues.bishopDoubleBonus = row.bishopDouble;
    evalValues.rookBonus = row.rook;
    SetPieceValues(*board);
    const int expected[6] = {row.pawn, row.knight, row.bishopValue, row.rookValue, row.queen, row.king};
    const int types[6] = {Pawn, Knight, Bishop, Rook, Queen, King};
    for (int t = 0; t < 6; t++) {
      EXPECT_EQ(terms.pieceValue[types[t] | White], expected[t]) << "type " << types[t];
      EXPECT_EQ(terms.pieceValue[types[t] | Black], expected[t]) << "type " << types[t];
    }
    for (int code = 0; code < 256; code++) {
      bool piece = false;
      for (int t : types) piece |= code == t || code == (t | White);
      if (!piece) {
        ASSERT_EQ(terms.pieceValue[code], 0) << code;
      }
    }
  }
}

TEST_F(EvalTables, CensusRaisesAndClearsBonusesFromTheEngineSide) {
  struct Row {
    const char* fen;
    int engine;
    int bishopBefore;
    int bishop, bishopDouble, rook;  // flags after the census
    int bishopValue, rookValue;
  };
  const Row rows[] = {
      // White without queen and with one bishop: rooks gain, the bishop bonus goes
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN2KBNR w KQkq - 0 1", White, 1, 0, 0, 1, 400, 670},
      // Black short of a bishop: rook bonus, and one bishop loses its bonus
      {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Black, 1, 0, 0, 1, 400, 670},
      // Black short of a rook, or of a knight, with the bishop pair: the bishop bonus comes back
      {"1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Black, 0, 1, 0, 0, 470, 600},
      {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Black, 0, 1, 0, 0, 470, 600},
      // Black without queen but with both bishops and rooks: both bonuses, the bishop's doubled
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", Black, 1, 1, 1, 1, 540, 670},
      // equal material changes nothing
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", White, 1, 1, 0, 0, 470, 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fen);
    PutValuesBack();  // each row from the values a game starts with, not the last row's census
    const auto board = NewBoard(row.fen);
    const IncrementalTerms& terms = board->terms;
    evalValues.bishopBonus = row.bishopBefore;
    EXPECT_EQ(terms.exchangeBonus, 30);
    MaterialCensus(*board, uint8_t(row.engine));
    EXPECT_EQ(evalValues.bishopBonus, row.bishop);
    EXPECT_EQ(evalValues.bishopDoubleBonus, row.bishopDouble);
    EXPECT_EQ(evalValues.rookBonus, row.rook);
    EXPECT_EQ(terms.pieceValue[Bishop | White], row.bishopValue);
    EXPECT_EQ(terms.pieceValue[Rook | Black], row.rookValue);
    EXPECT_EQ(terms.exchangeBonus, 80);
  }
}

// The last pawn on the board doubles the evaluation's pawn values once, never the settings; a new
// game takes the settings' values again.
TEST_F(EvalTables, LonePawnDoublesThePawnValuesOnce) {
  auto board = NewBoard("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  MaterialCensus(*board, Black);
  EXPECT_EQ(evalValues.middle.pawn, 280);
  EXPECT_EQ(evalValues.endgame.pawn, 320);
  EXPECT_EQ(board->terms.pieceValue[Pawn | White], 280);
  EXPECT_EQ(board->terms.pieceValue[Rook | White], 600) << "the other pieces keep their values";
  ExpectAllScaled(1000 / 280, 1000 / 320, false);
  MaterialCensus(*board, Black);
  EXPECT_EQ(evalValues.middle.pawn, 280);
  EXPECT_EQ(evalValues.endgame.pawn, 320);
  EXPECT_EQ(settings.pawnValue, 140);
  EXPECT_EQ(settings.pawnValueEndgame, 160);

  // What a new game does with the values.
  TakeEvalValues(settings);
  board = NewBoard("4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1");
  EXPECT_EQ(evalValues.middle.pawn, 140);
  EXPECT_EQ(evalValues.endgame.pawn, 160);
  EXPECT_EQ(evalValues.pawnValuesDoubled, 0);
  MaterialCensus(*board, Black);
  EXPECT_EQ(evalValues.middle.pawn, 140) << "two pawns on the board";
}

// The values come from the settings when a game starts; settings changed later wait for the next game.
TEST_F(EvalTables, ValuesAreTakenFromTheSettingsAtTheStartOfAGame) {
  const Settings saved = settings;
  settings.pawnValue = 100;
  settings.rookValueEndgame = 700;
  EXPECT_EQ(evalValues.middle.pawn, 140);
  const auto board = NewStartBoard();
  const IncrementalTerms& terms = board->terms;
  EXPECT_EQ(terms.pieceValue[Pawn | White], 140);
  TakeEvalValues(settings);
  settings = saved;
  EXPECT_EQ(evalValues.middle.pawn, 100);
  EXPECT_EQ(evalValues.endgame.rook, 700);
  evalValues.endgameActive = 1;
  SetPieceValues(*board);
  EXPECT_EQ(terms.pieceValue[Rook | Black], 700);
  EXPECT_EQ(terms.pieceValue[Bishop | Black], 460 + 50) << "half a middle-game pawn of bishop bonus";
}

TEST_F(EvalTables, PositionalSumsComeFromTheListsWithOneEmptyLine) {
  const auto board = NewBoard("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  const Position& position = board->position;
  BuildEvalTables(*board);
  printPositionalSumsLine = true;
  testing::internal::CaptureStdout();
  ComputePositionalSums(*board);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(position.positionalSum[White], 12 / 7 + 42) << "the kings count nothing in the middle game";
  EXPECT_EQ(position.positionalSum[Black], 0);
  printPositionalSumsLine = false;
  evalValues.endgameActive = 1;
  ScaleEvalTables();
  BuildEvalTables(*board);
  EXPECT_EQ(position.positionalSum[White], (6 / 6 + 12) + 40 / 6);
  EXPECT_EQ(position.positionalSum[Black], 40 / 6);
}

// The game's board, emptied, has its sums computed again, and the recomputation writes its line.
TEST_F(EvalTables, ClearingTheGameBoardRecomputesItsSumsWithOneEmptyLine) {
  StartGameAt("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  BuildEvalTables(gameBoard);
  ASSERT_NE(position.positionalSum[White], 0);
  printPositionalSumsLine = true;
  testing::internal::CaptureStdout();
  ClearBoard(gameBoard);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(position.positionalSum[White], 0);
  EXPECT_EQ(position.positionalSum[Black], 0);
}

}  // namespace
