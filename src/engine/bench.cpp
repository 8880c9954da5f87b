// engine/bench.cpp — fixed-depth searches of a fixed set of positions: a node-count signature and speed.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include "board/board.h"
#include "table/table.h"
#include "engine/engine.h"

// Opening, middlegame, endgame and tactical positions.
const char* const benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 3 5",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 9",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 0 11",
    "r1bq1rk1/4bppp/p1np1n2/1p2p3/4P3/1BN2N1P/PPP2PP1/R1BQR1K1 w - - 0 10",
    "3r1rk1/pp3ppp/2n1b3/2b5/4P3/2N1BN2/PP3PPP/3R1RK1 b - - 5 16",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 1 13",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/5N2/PP2PPPP/RNBQKB1R w KQkq - 0 4",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
    "2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1 w - - 0 1",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "6k1/5p1p/6p1/8/8/8/5PPP/2Q3K1 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
};
// Derived from the array, so adding or removing a position needs no second edit.
const int benchPositionCount = int(sizeof(benchPositions) / sizeof(benchPositions[0]));

// Searches each position to `depth` and prints one line for it, then the summed nodes and the
// speed. The node total is comparable only between runs with the same depth, seed and thread
// count.
bool RunBench(int depth, uint32_t seed, int threads) {
  SetSearchThreads(threads);
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  int index = 0;
  for (const char* fen : benchPositions) {
    // Every position starts from a fresh engine: same keys, empty table, same history.
    InitEngineTables(seed, 20);
    // A position that cannot be set up ends the run without totals, since a sum over fewer
    // positions would pass for a different signature. The message goes to stderr, apart from the
    // results on stdout.
    if (!SetupFen(gameBoard, fen)) {
      fprintf(stderr, "bench: bad FEN %s\n", fen);
      return false;
    }
    // Only the depth is set; the other limits keep their defaults.
    SearchLimits limits;
    limits.depth = depth;
    // Read after SetupFen, because the side to move comes from the position just set up.
    engineSide = position.sideToMove;
    // The clock runs around Think alone, so rebuilding the tables and printing do not lower the
    // reported speed. A steady clock is not moved by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    const SearchResult result = Think(gameWorker, limits, nullptr);
    const Move best = result.move;
    const int16_t score = result.score;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char move[8];
    MoveToCoordinates(gameBoard, best, move);
    printf("%2d %-8s score %6d nodes %10" PRIu64 " time %7.3f s\n", ++index, move, score, result.nodes, seconds);
    totalNodes += result.nodes;
    totalSeconds += seconds;
  }
  printf("Nodes: %llu\n", (unsigned long long)totalNodes);
  // The test avoids dividing by zero when no time was measured, and prints 0 then. Otherwise the
  // quotient loses its fraction: 3000000 nodes in 1.5 seconds print 2000000.
  printf("NPS: %llu\n", (unsigned long long)(totalSeconds > 0 ? totalNodes / totalSeconds : 0));
  return true;
}
