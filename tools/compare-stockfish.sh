#!/usr/bin/env bash
# tools/compare-stockfish.sh — perft and search speed side by side with Debian's stockfish (one thread).
# Usage: tools/compare-stockfish.sh [build-dir] [bench-depth] [stockfish-depth]
set -euo pipefail
build=${1:-build}
depth=${2:-6}
sfdepth=${3:-13}
sf=$(command -v stockfish || echo /usr/games/stockfish)
[ -x "$sf" ] || { echo "stockfish not found (Debian package stockfish)"; exit 1; }

perft_ours() {  # fen depth
  local start end
  start=$(date +%s.%N); "$build/perft" "$1" "$2" 2>/dev/null | tail -1; end=$(date +%s.%N)
  echo "ours: $(echo "$end - $start" | bc) s"
}
perft_sf() {
  local start end
  start=$(date +%s.%N)
  printf 'setoption name Threads value 1\nposition fen %s\ngo perft %s\nquit\n' "$1" "$2" | "$sf" | grep 'Nodes searched'
  end=$(date +%s.%N)
  echo "stockfish: $(echo "$end - $start" | bc) s"
}
for row in "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6" \
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5"; do
  fen=${row%|*}; d=${row#*|}
  echo "== perft $d: $fen"
  perft_ours "$fen" "$d"
  perft_sf "$fen" "$d"
done

echo "== search: bench positions"
"$build/bench" "$depth" | tail -2
fens=$(mktemp)
"$build/bench" --fens > "$fens"
"$sf" bench 16 1 "$sfdepth" "$fens" depth 2>&1 | grep -E 'Nodes searched|Nodes/second'
rm -f "$fens"
