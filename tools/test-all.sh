#!/usr/bin/env bash
# tools/test-all.sh — builds the engine optimised and with sanitizers, and runs every test on them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== optimised build =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRVANE_WERROR=ON
cmake --build build -j "$jobs"
# The fuzz sessions run against the sanitizer build below.
ctest --test-dir build --output-on-failure -j "$jobs" -LE fuzz

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVANE_SANITIZE=ON -DMIRVANE_WERROR=ON
cmake --build build-asan -j "$jobs"
# The deepest perft rows and the timed GUI matches are for the optimised build.
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gui -E '^Deep|\.Deep'

echo "== ThreadSanitizer build: the searches on several threads =="
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVANE_TSAN=ON -DMIRVANE_WERROR=ON
cmake --build build-tsan -j "$jobs"
# The threaded unit and protocol tests and the threaded fuzz sessions; a race fails them.
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '^(ThreadedSearch|ThreadCounts/(UciThreads|XboardCores))\.|^uci_fuzz_threaded_sessions$'
