// tools/bench.cpp — the bench on its own: a node-count signature of the search and its speed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/engine.h"

namespace {
int Usage() {
  fprintf(stderr, "usage: bench [depth] [seed] [threads] | bench --fens\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--fens") == 0) {
    for (int i = 0; i < benchPositionCount; i++) printf("%s\n", benchPositions[i]);
    return 0;
  }
  int depth = BenchDepth;
  uint32_t seed = BenchSeed;
  if (argc > 1 && (depth = atoi(argv[1])) < 1) return Usage();
  if (argc > 2) seed = uint32_t(strtoul(argv[2], nullptr, 10));
  int threads = 1;
  if (argc > 3 && ((threads = atoi(argv[3])) < 1 || threads > MaxSearchThreads)) return Usage();
  return RunBench(depth, seed, threads) ? 0 : 2;
}
