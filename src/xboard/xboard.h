// xboard/xboard.h — start-up, the protocol loop, game-end rules, move text, input, editing and undo.
#pragma once
#include <cstdint>
#include <string>
#include "board/board.h"
#include "board/notation.h"
#include "config/line_input.h"
#include "config/say.h"
#include "search/game.h"
#include "engine/engine.h"

// --- game-control state (engineSide: search/game.h) ---
// Force mode: the engine only follows the moves, it plays none of its own.
extern int32_t forceMode;
// How the game's moves read to this front end (its capture marks and castling forms).
inline MoveTextView GameTextView() { return MoveTextView{engineSide, forceMode != 0}; }
extern int32_t analyzeMode, xboardMode, icsMode, engineInitialised;
extern int32_t positionEdited, showThinking;
extern int16_t lastScore;
extern int32_t suppressEmptyMoveError;

int RunCommandLoop();
// The engine's searched move: resignation and draw rules, then the move sent and played. A search
// stopped by a command plays nothing; with no move the engine leaves the game.
void PlayEngineMove(const SearchResult& result);
// A command line that acts at once while the engine ponders ("time", "otim", "ping", "post" ...).
void HandleLineAtOnce(const std::string& text);
// The xboard game state back to a new game's.
void ResetGameState();
// A new game: the game state, then the engine's set-up.
void NewEngineGame();

// --- game end ---
extern int32_t resignStreak, insufficientMaterial, drawOfferPending;
void EndgameBanner();
void CensusDrawFlags(const int count[2][5]);
bool ResignRule();
bool InsufficientMaterialClaim();
void DrawOfferRule();
void AnswerDrawOffer();

// --- move input ---
void ParseMove(char* word);
// Chess960's castling words: O-O and O-O-O, also with zeros, a check mark allowed.
bool IsCastlingWord(const char* word);
// How the engine writes its own move: coordinates, and O-O or O-O-O for a castle in Chess960.
void EngineMoveWord(const Move& m, char* text);

// --- pondering and hints ---
// "hard" turns pondering on, "easy" off; "new" leaves it as it is.
extern int32_t ponderEnabled;
// What the engine's move leaves for the next reply: the reply its principal line expects there.
void RememberEngineMove(const SearchResult& result);
// Right after the engine's move, in a game, with pondering on, nothing waiting and no node clock.
bool PonderIsDue();
// Searches the expected reply as if played until the opponent's move or a command comes. True when
// the opponent played it: `reply` then holds the engine's answer, to be played. Otherwise the position
// is as before and the line that ended the ponder waits in the queue for the loop.
bool PonderUntilReply(SearchResult& reply);
// A ponder search runs, the expected reply on the board, and the opponent's move has not come.
bool PonderingNow();
// While pondering, the queued line at `index`: true when taken (a command that acts at once, "hint",
// or the expected move, which makes the search the engine's own); false when it ends the ponder.
bool TakePonderLine(size_t index, bool searching);
// "hint": the move the engine expects of the side to move, in coordinates; nothing without a legal move.
void AnswerHint();

// --- stopped searches ---
// A command stopped the search: the loop handles the `lines` first lines of the queue (that command
// and the lines before it) before the engine may search again.
void StopSearchBefore(size_t lines);
// Whether the engine may search again: the lines of the last stop are handled.
bool StopHandled();
// The loop took a line from the queue.
void LineHandled();

// --- options and the root moves of an analysis ---
// "option NAME=VALUE": MultiPV, the lines an analysis shows.
void SetEngineOption(const char* argument);
// The book's (and the strength's) "feature option" lines, and their "option" commands: false for a
// name that is none of them.
void PrintPlayOptionFeatures();
bool SetPlayOption(const char* name, const char* value);
// Opens or closes the book as the options say; a file that is no book gets one "tellusererror" line.
void ReportBook();
// "exclude MOVE", "include MOVE", with "all" for every legal move: what an analysis of this position
// leaves out. Another position starts with every move included.
void ChangeExcludedMoves(const char* argument, bool exclude);
void IncludeAllMoves();
// The search limits of an analysis: its lines and root moves; false when every move is excluded.
bool AnalysisLimits(SearchLimits& limits);

// --- editing and undo ---
void EditPosition();
void PlacePieceWord(const char* word);
void UndoMoves(const char* argument);
// A game longer than the position's per-ply arrays goes on from its last positions: before a move or a
// search at the arrays' limit, what no draw rule can still need is forgotten. `forgottenPlies` counts
// what this game forgot, so that move numbers stay the game's and an undo past the rest is refused.
extern int32_t forgottenPlies;
void MakeRoomForMove();
void SetBoardFromFen(const char* fen);

// --- thinking output ---
// SAN of a legal move of the current position ("Nf3", "exd5", "O-O", "e8=Q", "Qxf7#"); false, and
// nothing written, for a move that is not legal here.
bool MoveToSan(const Move& m, char* text, size_t size);
// One thinking line: ply, score, time, nodes and the principal line rootLines[index] in SAN.
void PrintThinkingLine(const LineReport& report);
void PrintPath(const PathLine* line);
// How the xboard loop shows what its searches report.
extern const SearchReporter xboardReporter;

// --- input ---
// Reads one line, at most its first 255 characters (the rest of a longer line is dropped); false at end of input.
bool ReadLine(char* line);
// Standard input as the protocol reads it: a line keeps its first 255 characters and its newline, the
// tail of a longer one is dropped. The search's input watch looks at its queued lines.
extern LineInput xboardInput;
// What the watches of queued lines split a line's first word on: unlike the loop, they take a vertical
// tab or form feed for part of the word.
constexpr const char* QueuedLineBlanks = " \t\r\n";
[[noreturn]] void Terminate();

// --- what is no protocol message ---
// The output sink of the xboard front end: text goes out as it is at the console and as comment
// lines once "xboard" came. The loop's own lines that are no protocol message go through Say too.
void CommentInXboardMode(const char* text);
// Installed as the search's input watch while the xboard loop runs.
void WatchInputDuringSearch(const SearchProgress& progress);
