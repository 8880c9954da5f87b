// engine/engine.h — the engine as a whole, as the front ends and tools call it: its set-up, its move in a
// game, the bench and the scores as GUIs show them.
#pragma once
#include <cstdint>
#include "search/game.h"

// The colour the engine plays in the game: the census judges the material from it, and the game's move
// texts read its moves as its own. The front ends set it when the engine takes a side.
extern uint8_t engineSide;

// The engine set up for a new game: settings file, keys, board, tables and time control, in this order.
// `afterSettings`, when given, runs once the settings file is read: a front end's own settings win.
void InitEngine(void (*afterSettings)() = nullptr);
// What InitEngine sets up, silently and from a fixed key seed: for tools and tests.
void InitEngineTables(uint32_t seed, int tableBits);

// What PrepareEngineMove did, for the front end to tell or to act on.
struct EngineMovePrep {
  bool endgameSwitched = false;  // the endgame tables were switched on just now
  bool censusTaken = false;      // the material census ran (its counts are in evalValues.censusCount)
};
// Before an engine move: the engine's side is the side to move, the endgame tables go on once the
// material is low, and the census runs once moves were played. In this order.
EngineMovePrep PrepareEngineMove();

// --- output ---
// Score as GUIs show it: centipawns, or 100000 + moves for a mate.
int ScoreForGui(int16_t score);
// For a mate score, the moves to the mate: negative when the side to move is mated.
int MateMoves(int16_t score);

// --- bench ---
// Fixed-depth searches of fixed positions, each from a fresh engine with the same keys: one line per
// position, then "Nodes: N" and "NPS: M". The node total at BenchDepth is the search's signature.
constexpr int BenchDepth = 6;
constexpr uint32_t BenchSeed = 20261221;
extern const char* const benchPositions[];
extern const int benchPositionCount;
bool RunBench(int depth, uint32_t seed = BenchSeed);
