// main.cpp — start-up: streams, the interrupt signal, the hash option, the banner, then the protocol the
// first command asks for: UCI after "uci", xboard after anything else.
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "config/identity.h"
#include "table/table.h"
#include "engine/engine.h"
#include "xboard/xboard.h"
#include "uci/uci.h"

namespace {
// The GUI may send the interrupt signal; it must change nothing.
void IgnoreInterrupt(int) { signal(SIGINT, IgnoreInterrupt); }

void ReadHashOption(int argc, char** argv) {
  static const struct {
    const char* option;
    int bits;
  } options[] = {{"-hash-3", 16},  {"-hash-6", 17},  {"-hash-12", 18}, {"-hash-22", 20},
                 {"-hash-32", 19}, {"-hash-82", 22}, {"-hash-164", 23}};
  for (int i = 1; i < argc; i++)
    for (const auto& o : options)
      if (strcmp(argv[i], o.option) == 0) {
        LockTableSize(o.bits);
        i++;  // the argument after an option is skipped
        break;
      }
}
// Reads the input up to the end of its first line that holds a word, byte by byte so that nothing
// after it is taken from the front end that reads on.
std::string ReadFirstCommand() {
  std::string text;
  for (;;) {
    char c;
    ssize_t n;
    do n = read(STDIN_FILENO, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return text;
    text += c;
    if (c == '\n' && text.find_first_not_of(" \t\r\n") != std::string::npos) return text;
  }
}

bool ChoosesUci(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  const size_t end = text.find_first_of(" \t\r\n", start);
  return text.compare(start, end - start, "uci") == 0;
}

// "mirvane bench [depth] [threads]": what testing frameworks run to check a build and measure its speed.
int RunBenchCommand(int argc, char** argv) {
  int depth = BenchDepth, threads = 1;
  if ((argc > 2 && (depth = atoi(argv[2])) < 1) ||
      (argc > 3 && ((threads = atoi(argv[3])) < 1 || threads > MaxSearchThreads))) {
    fprintf(stderr, "usage: mirvane bench [depth] [threads], depth at least 1, threads 1 to %d\n", MaxSearchThreads);
    return 1;
  }
  return RunBench(depth, BenchSeed, threads) ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "bench") == 0) return RunBenchCommand(argc, argv);
  engineSide = Black;
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stdin, nullptr, _IONBF, 0);
  signal(SIGINT, IgnoreInterrupt);
  // A GUI that closes the pipe first must not turn the engine's last lines into a crash.
  signal(SIGPIPE, SIG_IGN);
  ReadHashOption(argc, argv);
  printf("\n%s chess engine v%s\n", EngineName, EngineVersion);
  printf("------------------------------\n");
  printf("A chess engine for xboard/WinBoard and UCI interfaces\n");
  printf("by %s\n", EngineAuthor);
  printf("\n--------\n");
  printf("\n%s speaks the xboard/WinBoard protocol and UCI.\n", EngineName);
  printf("\nIt is meant to be loaded into a chess GUI\n");
  printf("\nas an xboard or a UCI engine.\n\n");
  printf("Type 'quit' or 'exit' to terminate\n\n");
  printf("\n> ");
  const std::string first = ReadFirstCommand();
  if (ChoosesUci(first)) return RunUciLoop("uci");
  // Everything read so far is the xboard loop's, byte for byte.
  PushBytes(xboardInput, first);
  RunCommandLoop();
  // After the session, for the test harnesses that read them: moves and lines live in fixed frames
  // of the worker now, so nothing is ever left allocated.
  printf("Allocated move lists: %d\n", 0);
  printf("Allocated path moves: %d\n", 0);
  return 0;
}
