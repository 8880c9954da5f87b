// tools/perft.cpp — counts the leaves of the legal move tree of a FEN position, for move-generator checks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "board/board.h"
#include "engine/engine.h"

namespace {
int Usage() {
  fprintf(stderr, "usage: perft [--chess960] \"<FEN>\" <depth> [--divide]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  // Chess960: castling letters of any form, and castles written as the king taking its rook.
  const bool chess960 = argc > 1 && strcmp(argv[1], "--chess960") == 0;
  if (chess960) argc--, argv++;
  if (argc < 3) return Usage();
  char* end = nullptr;
  long depth = strtol(argv[2], &end, 10);
  if (*end || depth < 1 || depth > 20) return Usage();
  bool divide = argc > 3 && strcmp(argv[3], "--divide") == 0;

  InitEngineTables(1, 16);
  static const int32_t forced = 1;  // every text with '-' separators, as the GUI's moves read
  gameBoard.textSides.forced = &forced;
  gameBoard.chess960 = gameBoard.kingTakesRook = chess960;
  if (!SetupFen(gameBoard, argv[1])) {
    fprintf(stderr, "perft: malformed FEN: %s\n", argv[1]);
    return 2;
  }
  const char* reason = nullptr;
  if (!PositionIsPlayable(gameBoard, &reason)) {
    fprintf(stderr, "perft: position cannot be played: %s\n", reason);
    return 2;
  }
  // Like the search's moves, these are never shown: MakeMove skips their text.
  SearchMakesMovesScope noMoveText(gameBoard);
  auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (divide) {
    static Move moves[MaxMoves];
    static uint64_t counts[MaxMoves];
    const int n = CountLeavesByMove(gameBoard, int(depth), moves, counts);
    for (int i = 0; i < n; i++) {
      char move[8];
      MoveToCoordinates(gameBoard, moves[i], move);
      printf("%s %llu\n", move, (unsigned long long)counts[i]);
      total += counts[i];
    }
  } else {
    total = CountLeaves(gameBoard, int(depth));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fprintf(stderr, "time %.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? total / seconds : 0.0);
  printf("Nodes: %llu\n", (unsigned long long)total);
  return 0;
}
