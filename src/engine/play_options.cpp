// engine/play_options.cpp — the book and strength options: a front end's choices over the settings file.
#include "config/config.h"
#include "search/game.h"
#include "engine/book.h"
#include "engine/play_options.h"
#include "engine/strength.h"

PlayOptions playOptions;

namespace {
// Which options a front end chose.
struct Chosen {
  bool ownBook = false, bookFile = false, bestBookMove = false, limitStrength = false, elo = false;
};
Chosen chosen;
// The book as last tried: opening again the file that was tried brings no news, and no second line.
struct BookTried {
  bool on = false;
  std::string file;
  bool retry = true;  // a front end chose the file again: it is tried even when unchanged
};
BookTried tried;
}  // namespace

void ChooseOwnBook(bool on) {
  playOptions.ownBook = on;
  chosen.ownBook = true;
  tried.retry = true;
}

// An empty name chooses no file of its own: xboard sends every option back at its value when it
// restarts an engine, the file's empty default among them, and that must not undo the book the
// settings file names.
void ChooseBookFile(const std::string& path) {
  chosen.bookFile = !path.empty();
  playOptions.bookFile = path.empty() ? settings.bookFile : path;
  tried.retry = true;
}

void ChooseBestBookMove(bool on) {
  playOptions.bestBookMove = on;
  chosen.bestBookMove = true;
}

void ChooseLimitStrength(bool on) {
  playOptions.limitStrength = on;
  chosen.limitStrength = true;
}

void ChooseElo(int32_t elo) {
  playOptions.elo = elo;
  chosen.elo = true;
}

void TakePlaySettings() {
  if (!chosen.ownBook) playOptions.ownBook = settings.ownBook != 0;
  if (!chosen.bookFile) playOptions.bookFile = settings.bookFile;
  if (!chosen.bestBookMove) playOptions.bestBookMove = settings.bestBookMove != 0;
  if (!chosen.limitStrength) playOptions.limitStrength = settings.limitStrength != 0;
  if (!chosen.elo && settings.elo != 0) playOptions.elo = settings.elo;
}

std::string UpdateBook() {
  const bool wanted = playOptions.ownBook && !playOptions.bookFile.empty();
  if (!tried.retry && tried.on == wanted && tried.file == playOptions.bookFile) return "";
  tried = BookTried{wanted, playOptions.bookFile, false};
  if (!wanted) {
    CloseBook();
    return "";
  }
  std::string error;
  if (OpenBook(playOptions.bookFile, error)) return "";
  return error + "; playing on without a book";
}

// A book holds positions of standard chess: a Chess960 game never reads it, even from the standard
// start, whose castling differs.
bool GameBookMove(Move& move) {
  return !gameBoard.chess960 && playOptions.ownBook && BookIsOpen() &&
         FindBookMove(gameBoard, playOptions.bestBookMove, move);
}

int32_t ChosenElo() {
  const int32_t elo = playOptions.elo;
  return elo == 0 || elo > MaxElo ? MaxElo : elo < MinElo ? MinElo : elo;
}

SearchResult ThinkForGame(Worker& w, const SearchLimits& limits, const SearchReporter* reporter, bool analysis) {
  if (!playOptions.limitStrength || analysis) return Think(w, limits, reporter);
  return ThinkAtLevel(w, limits, reporter, ChosenElo());
}
