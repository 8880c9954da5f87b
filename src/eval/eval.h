// eval/eval.h — static evaluation, piece values, material census and piece-square tables.
#pragma once
#include <cstdint>
#include "board/board.h"

// The score scale: a mate in n plies scores MateScore - n; every score at or beyond MateThreshold
// is a mate found, and no score reaches ScoreInfinity.
constexpr int16_t ScoreInfinity = 16000;
constexpr int16_t MateScore = 10000;
constexpr int16_t MateThreshold = 9900;
constexpr int16_t LosingScore = -MateThreshold;

struct Settings;

// Piece values of one phase, as the settings give them (the census may double the pawn's).
struct PhaseValues {
  int32_t pawn, knight, bishop, rook, queen, king;
};

// What the evaluation works with during one game: the piece values taken from the settings when the
// game starts, the census's adjustments to them, the phase and the static tables of both phases.
struct EvalValues {
  PhaseValues middle{}, endgame{};
  // Value adjustments of the census, seen from the engine's side; used as booleans.
  int32_t bishopBonus = 1, bishopDoubleBonus = 0, rookBonus = 0;
  // The last pawn on the board doubled both pawn values; at most once a game.
  int32_t pawnValuesDoubled = 0;
  // Endgame evaluation is on; switched on by the front end's endgame rule, never off during a game.
  int32_t endgameActive = 0;
  // Non-king pieces by colour and kind (pawn, knight, bishop, rook, queen) from the last census.
  int censusCount[2][5] = {};
  // Static piece-square tables of the two phases, brought to the unit of the piece values.
  int16_t pawnTableMiddle[SquareCount], knightTable[SquareCount], bishopTableMiddle[SquareCount],
      rookTableMiddle[SquareCount], queenTableMiddle[SquareCount], kingTableMiddle[SquareCount];
  int16_t pawnTableEnd[SquareCount], bishopTableEnd[SquareCount], rookTableEnd[SquareCount], queenTableEnd[SquareCount],
      kingTableEnd[SquareCount];
};
extern EvalValues evalValues;

// The per-colour evaluation tables built at the start of every search are board's IncrementalTerms.

// Either side has at most 5000 of material left, its king included: time for the endgame evaluation.
inline bool EndgameMaterialReached(BoardContext& ctx) {
  return ctx.position.material[White] <= 5000 || ctx.position.material[Black] <= 5000;
}

// The piece values of both phases from `from`, no pawn value doubled yet: once a game, after every
// source of settings (the file, the front end's options) has spoken.
void TakeEvalValues(const Settings& from);
void SetPieceValues(BoardContext& ctx);
// Adjusts the values to the material on the board, the bonuses judged from the side the engine plays.
void MaterialCensus(BoardContext& ctx, uint8_t engineSide);
void BuildEvalTables(BoardContext& ctx);
void ComputePositionalSums(BoardContext& ctx);
// Brings the static tables of the current phase to the unit of the current pawn value.
void ScaleEvalTables();
// The census flags, the phase and the exchange bonus as a game starts.
void ResetEvalState(BoardContext& ctx);
// The empty line that recomputing the sums writes; tools switch it off.
extern bool printPositionalSumsLine;

// Whether the side to move has a legal move; finds the checks and pins on the way.
bool SideToMoveCanMove(BoardContext& ctx);
int KingCanMove(BoardContext& ctx, int king);
int CanInterpose(BoardContext& ctx);
// Material and positional balance alone, for lines too deep to search further.
int16_t StaticBalance(BoardContext& ctx);
