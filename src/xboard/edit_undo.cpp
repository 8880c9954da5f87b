// xboard/edit_undo.cpp — setting up positions by "edit" and "setboard", and taking moves back.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "xboard/xboard.h"

namespace {
uint8_t PieceType(char letter) {
  switch (toupper(static_cast<unsigned char>(letter))) {
    case 'B': return Bishop;
    case 'K': return King;
    case 'N': return Knight;
    case 'P': return Pawn;
    case 'Q': return Queen;
    case 'R': return Rook;
    default: return 0;
  }
}
// The square a line names from its second character on ("Pe4", "xe4"), 0 when it names none.
int SquareNamed(const char* line) {
  if (line[1] < 'a' || line[1] > 'h' || line[2] < '1' || line[2] > '8') return 0;
  return 16 * ((line[2] - '0') + 1) + (line[1] - 'a' + 1);
}

// The board has no way to lift one piece outside a move: it is set up again without it.
void EmptySquare(int square) {
  if (position.board[square] == Empty) return;
  struct Placed {
    uint8_t piece;
    int square;
  } kept[32];
  int n = 0;
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < position.pieceCount[c]; i++)
      if (position.pieceList[c][i].square != square)
        kept[n++] = {position.pieceList[c][i].piece, position.pieceList[c][i].square};
  ClearBoard(gameBoard);
  for (int i = 0; i < n; i++) PlacePiece(gameBoard, kept[i].piece, kept[i].square);
}

bool IsQuit(const char* line) {
  return strncmp(line, "quit", 4) == 0 && (line[4] == 0 || isspace(static_cast<unsigned char>(line[4])));
}
}  // namespace

void PlacePieceWord(const char* word) {
  const int colour = toupper(static_cast<unsigned char>(word[0])) == 'W' ? White : Black;
  const uint8_t type = PieceType(word[1]);
  const int square = 16 * ((word[3] - '0') + 1) + (word[2] - 'a' + 1);
  if (position.board[square] != Empty) {
    Say("ERROR: wrong square in piece '%s'\n", word);
    return;
  }
  // A colour's list holds sixteen pieces.
  if (position.pieceCount[colour] >= 16) {
    Say("ERROR: no room for piece '%s'\n", word);
    return;
  }
  PlacePiece(gameBoard, uint8_t(colour | type), square);
}

void EditPosition() {
  const int sideBefore = position.sideToMove;
  positionEdited = 1;
  forgottenPlies = 0;
  ClearBoard(gameBoard);
  int colour = White;
  char line[256];
  while (ReadLine(line)) {
    const char c = line[0];
    if (c == '.') break;
    if (IsQuit(line)) Terminate();
    if (c == '#') {
      ClearBoard(gameBoard);
      continue;
    }
    if (c == 'c') {
      colour = 1 - colour;
      continue;
    }
    const int square = SquareNamed(line);
    if (square && (c == 'x' || c == 'X')) {
      EmptySquare(square);
    } else if (square && c && strchr("BKNPQR", c)) {
      const char word[5] = {colour == White ? 'W' : 'B', c, line[1], line[2], 0};
      PlacePieceWord(word);
    }
  }
  // Kings and rooks on their home squares may castle, as the protocol defines an edit.
  GrantHomeCastlingRights(gameBoard);
  // The side to move stays: a GUI that wants Black to move plays a2a3 first.
  SetSideToMove(gameBoard, sideBefore);
}

void SetBoardFromFen(const char* fen) {
  PositionSnapshot saved;
  SavePosition(gameBoard, saved);
  const char* reason = nullptr;
  if (!SetupFen(gameBoard, fen) || !PieceCountsPossible(gameBoard, &reason) ||
      !PositionIsPlayable(gameBoard, &reason)) {
    RestorePosition(gameBoard, saved);
    // The refused FEN goes with the refusal: the user sees which position it was, and a GUI that
    // sends an empty board to stop an analysis (PyChess) knows its own board and shows no error.
    size_t length = strlen(fen);
    while (length > 0 && isspace(static_cast<unsigned char>(fen[length - 1]))) length--;
    printf("tellusererror Illegal position (%s)%s%.*s\n", reason ? reason : "malformed FEN", length > 0 ? ": " : "",
           int(length), fen);
    return;
  }
  positionEdited = 1;
  forgottenPlies = 0;
  // A new position is not a move that hands the engine its turn: it waits for the opponent's move
  // or "go", so that a GUI can follow the position with "analyze" or its own move.
  if (!forceMode) engineSide = uint8_t(1 - position.sideToMove);
}

int32_t forgottenPlies = 0;

void MakeRoomForMove() {
  if (position.ply < MaxGamePlies) return;
  const int before = position.ply;
  DropOldHistory(gameBoard);
  forgottenPlies += before - position.ply;
}

void UndoMoves(const char* argument) {
  long requested = 1;
  if (argument && argument[0]) requested = strtol(argument, nullptr, 10);
  // The GUI takes its moves back whatever the engine says: a refusal it shows to the user is all
  // that can warn of boards that no longer agree.
  if (forgottenPlies > 0 && requested > long(position.ply)) {
    printf("tellusererror Cannot undo %ld moves: only the last %d moves of this long game are kept\n", requested,
           position.ply);
    return;
  }
  if (position.ply == 0) {
    Say("ERROR: no moves to take back\n");
    return;
  }
  const int count = requested > long(position.ply) ? int(position.ply) : requested < 1 ? 0 : int(requested);
  for (int i = 0; i < count; i++) {
    const int n = position.ply + forgottenPlies;
    // Move numbers as in a game begun with White to move, unless the parity says Black began.
    const bool whiteBegan = (position.sideToMove == White) == (n % 2 == 0);
    const int number = whiteBegan ? (n - 1) / 2 + 1 : n / 2 + 1;
    const bool blackMove = whiteBegan ? n % 2 == 0 : n % 2 == 1;
    Say("Undoing move %d.%s%s\n", number, blackMove ? ".." : "", position.moveText[position.ply - 1]);
    UnmakeMove(gameBoard);
  }
}
