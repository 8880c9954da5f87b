// engine/play_options.h — what the engine plays by besides its search: the opening book and the strength
// level, as a front end's options and the settings file choose them.
#pragma once
#include <cstdint>
#include <string>
#include "board/board.h"
#include "search/search.h"

struct PlayOptions {
  bool ownBook = false;       // moves come from the book while the position is in it
  std::string bookFile;       // the polyglot file of the book
  bool bestBookMove = false;  // the heaviest book move rather than one drawn by weight
  bool limitStrength = false;
  int32_t elo = 0;  // the level played at while limitStrength is on; 0 until set
};
extern PlayOptions playOptions;

// A front end's choices: each wins over the settings file at every new game from then on.
void ChooseOwnBook(bool on);
void ChooseBookFile(const std::string& path);
void ChooseBestBookMove(bool on);
void ChooseLimitStrength(bool on);
void ChooseElo(int32_t elo);
// At a new game, after the settings file: its values for what no front end chose.
void TakePlaySettings();

// Opens or closes the book as the options say. A file is tried once for each time it is chosen: the
// text of the one error line a front end shows when it is no book, else empty.
std::string UpdateBook();
// The book's move for the game's position when the book is on and holds it.
bool GameBookMove(Move& move);
// A search of the game: at the chosen level while limitStrength is on, unless it is an analysis.
SearchResult ThinkForGame(Worker& w, const SearchLimits& limits, const SearchReporter* reporter, bool analysis);
// The level the options choose: the top one until UCI_Elo (or "elo") names another.
int32_t ChosenElo();
