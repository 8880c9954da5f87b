// search/game.h — the game's board and worker, by the names the front ends, tools and tests read.
#pragma once
#include "search/search.h"

// The game is played on gameWorker's board: the front ends set it up and make the game's moves there,
// and its searches run on it. Constant references to a static object: the compiler addresses the
// members directly.
inline BoardContext& gameBoard = gameWorker;
inline Position& position = gameWorker.position;
inline ChecksAndPins& checksAndPins = gameWorker.checksAndPins;
inline MoveCounters& moveCounters = gameWorker.moveCounters;
inline IncrementalTerms& terms = gameWorker.terms;
inline TableStats& tableStats = gameWorker.tableStats;
