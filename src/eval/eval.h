// eval/eval.h — static evaluation, piece values, material census and piece-square tables.
#pragma once
#include <cstdint>
#include "board/board.h"

extern int16_t pieceValue[256];
extern int32_t bishopBonus, bishopDoubleBonus, rookBonus, pawnValuesDoubled;
extern int32_t exchangeBonus;

// Static piece-square tables of the two phases, brought to the unit of the piece values.
extern int16_t pawnTableMiddle[153], knightTable[153], bishopTableMiddle[153], rookTableMiddle[153],
    queenTableMiddle[153], kingTableMiddle[153];
extern int16_t pawnTableEnd[153], bishopTableEnd[153], rookTableEnd[153], queenTableEnd[153],
    kingTableEnd[153];

// Per-colour evaluation tables built at the start of every search.
extern int16_t pawnEvalTable[2][153], knightEvalTable[2][153], bishopEvalTable[2][153],
    rookEvalTable[2][153], queenEvalTable[2][153], kingEvalTable[2][153];

// Table for every piece code (nullptr for codes without a type bit), filled once.
extern const int16_t* evalTableOf[256];
const int16_t* BadEvalTable(uint8_t code);
// Evaluation table [153] of a piece's type and colour.
inline const int16_t* GetEvalTable(uint8_t code) {
  const int16_t* table = evalTableOf[code];
  return table ? table : BadEvalTable(code);
}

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

// Static score of the side to move; exact for mate and stalemate, -16000 in check with a move.
int16_t Evaluate(int ttDepth, int16_t ttValue, uint8_t ttFlag, uint32_t ttSize);
int KingCanMove(int king);
int CanInterpose();
// Material and positional balance alone, for lines too deep to search further.
int16_t StaticBalance();
