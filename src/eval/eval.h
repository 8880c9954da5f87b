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

extern int32_t bishopBonus, bishopDoubleBonus, rookBonus, pawnValuesDoubled;

// Static piece-square tables of the two phases, brought to the unit of the piece values.
extern int16_t pawnTableMiddle[SquareCount], knightTable[SquareCount], bishopTableMiddle[SquareCount],
    rookTableMiddle[SquareCount], queenTableMiddle[SquareCount], kingTableMiddle[SquareCount];
extern int16_t pawnTableEnd[SquareCount], bishopTableEnd[SquareCount], rookTableEnd[SquareCount],
    queenTableEnd[SquareCount], kingTableEnd[SquareCount];

// The per-colour evaluation tables built at the start of every search are board's IncrementalTerms.

// Endgame evaluation is on; switched on by the front end's endgame rule, never off during a run.
extern int32_t endgameActive;
// Either side has at most 5000 of material left, its king included: time for the endgame evaluation.
inline bool EndgameMaterialReached() { return position.material[White] <= 5000 || position.material[Black] <= 5000; }
// Non-king pieces by colour and kind (pawn, knight, bishop, rook, queen) from the last census.
extern int censusCount[2][5];

void SetPieceValues();
void MaterialCensus();
void BuildEvalTables();
void ComputePositionalSums();
// Brings the static tables of the current phase to the unit of the current pawn value.
void ScaleEvalTables();
// Back to the values a fresh process starts with (new game).
void ResetEvalState();
// The empty line that recomputing the sums writes; tools switch it off.
extern bool printPositionalSumsLine;

// Whether the side to move has a legal move; finds the checks and pins on the way.
bool SideToMoveCanMove();
int KingCanMove(int king);
int CanInterpose();
// Material and positional balance alone, for lines too deep to search further.
int16_t StaticBalance();
