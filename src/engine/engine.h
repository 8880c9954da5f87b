// engine/engine.h — the engine as a whole, as the front ends and tools call it: its set-up, its move in a
// game, its clock plan, the bench and the scores as GUIs show them.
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
// A new game over the keys and the table as they are: the evaluation's values and state as the settings
// give them, the clock commands forgotten, the game's board at the initial position with no history.
// InitEngine and InitEngineTables set their game up with it.
void StartGame();

// What PrepareEngineMove did, for the front end to tell or to act on.
struct EngineMovePrep {
  bool endgameSwitched = false;  // the endgame tables were switched on just now
  bool censusTaken = false;      // the material census ran (its counts are in evalValues.censusCount)
};
// Before an engine move: the engine's side is the side to move, the endgame tables go on once the
// material is low, and the census runs once moves were played. In this order.
EngineMovePrep PrepareEngineMove();

// --- the clock plan ---
// The game's clock is the protocol thread's: only it reads the clock commands and plans a move.
enum BudgetKind { BudgetNone, BudgetClock, BudgetFixedTime, BudgetFixedDepth };
// The game's clock as the clock commands set it; LimitsForMove turns it into the next search's limits.
struct GameClock {
  int budgetKind = BudgetNone;
  int32_t fixedTimeMs = 0;  // the time of each move under "st" (or "go movetime")
  // The engine's own clock: the remaining time, increment and moves to the control of the last report.
  int32_t lastClockMs = 0, clockIncrementMs = 0, clockMovesToGo = 0;
  bool clockReported = false;  // a clock report came since the game began
  // Under "level" the increment is the level's and the moves to the control follow from the moves played.
  bool levelClock = false;
  int32_t movesPerControl = 40, levelBase = 0;
  int32_t opponentClockMs = 0;   // the opponent's clock as last reported; 0 until a report
  int32_t levelMoves = 0;        // moves per control as "level" gave them; 0 for one clock for the game
  int32_t levelIncrementMs = 0;  // the increment per move of "level"
  // Moves of either side played since the game began: a repeating control counts its moves from them.
  int32_t movesPlayed = 0;
  // The depth limit of the game's searches ("sd").
  int8_t maxDepth = 80;
  int32_t nodesPerSecond = 0;  // "nps": nodes that count as one second of the clock; 0 none
  // Scales the target of a move on a clock, 60 leaving it as planned: the settings file's "time_adjust"
  // as the game began.
  int32_t timeAdjust = 60;
};
extern GameClock gameClock;

// The limits of the next engine move: depth, the target and hard limit of its time, node time.
SearchLimits LimitsForMove(const GameClock& clock);
void SetNodesPerSecond(int32_t rate);
// "level": moves per control (0: the whole game), base and increment.
void SetLevel(int32_t moves, int64_t baseMs, int32_t incrementMs);
// "otim" (and UCI's clock of the side not to move): the opponent's clock, in centiseconds.
void SetOpponentTime(int32_t centiseconds);
// The engine's own clock, its increment and the moves to the next control (0: none): what the
// next move is planned from.
void AllotClock(int64_t clockMs, int32_t incrementMs, int32_t movesToGo);
// "time" in centiseconds, under the control "level" set.
void AllotTime(int32_t centiseconds);
void SetFixedTime(int32_t milliseconds);
void SetFixedDepth(int depth);
void ResetClockForNewGame();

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
// With more threads than one the nodes and the moves vary from run to run: only one thread gives the signature.
bool RunBench(int depth, uint32_t seed = BenchSeed, int threads = 1);
