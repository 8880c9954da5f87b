#!/usr/bin/env bash
# tools/compare-stockfish.sh — search and perft speed side by side with Debian's stockfish, as ratios.
# Usage: tools/compare-stockfish.sh [build-dir] [rounds] [core] [bench-depth] [stockfish-depth]
# Both programs run on one thread pinned to one core, alternating within every round, so that the
# load of a busy machine falls on both alike; the ratios are medians over the rounds.
#   search: our bench NPS / stockfish bench Nodes/second on the same positions
#   perft:  stockfish's time / our time (above 1 means we are faster)
set -euo pipefail
build=${1:-build}
rounds=${2:-7}
core=${3:-$(($(nproc) - 1))}
depth=${4:-6}
sfdepth=${5:-13}
sf=$(command -v stockfish || echo /usr/games/stockfish)
[ -x "$sf" ] || { echo "stockfish not found (Debian package stockfish)"; exit 1; }
for tool in bench perft; do
  [ -x "$build/$tool" ] || { echo "$build/$tool not found: build first"; exit 1; }
done

startpos="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench" --fens > "$work/fens"

pinned() { taskset -c "$core" "$@"; }
now() { date +%s.%N; }

# Each prints one number: nodes per second, or seconds of wall time including start-up.
our_nps() { pinned "$build/bench" "$depth" | awk '/^NPS:/ {print $2}'; }
sf_nps() { pinned "$sf" bench 16 1 "$sfdepth" "$work/fens" depth 2>&1 | awk '/Nodes\/second/ {print $3}'; }
our_perft() {  # fen depth expected-nodes
  local start out
  start=$(now)
  out=$(pinned "$build/perft" "$1" "$2" 2>/dev/null | awk '/^Nodes:/ {print $2}')
  [ "$out" = "$3" ] || { echo "our perft $2 gave $out, expected $3" >&2; exit 1; }
  echo "$(now) - $start" | bc
}
sf_perft() {
  local start out
  start=$(now)
  out=$(printf 'setoption name Threads value 1\nposition fen %s\ngo perft %s\nquit\n' "$1" "$2" |
        pinned "$sf" | awk '/Nodes searched/ {print $3}')
  [ "$out" = "$3" ] || { echo "stockfish perft $2 gave $out, expected $3" >&2; exit 1; }
  echo "$(now) - $start" | bc
}

# One round: every measure for both programs, the order of the two alternating between rounds.
round() {
  local r=$1 a b c d e f g h i j k l
  if (( r % 2 )); then
    a=$(our_nps); b=$(sf_nps)
    c=$(our_perft "$startpos" 6 119060324); d=$(sf_perft "$startpos" 6 119060324)
    e=$(our_perft "$kiwipete" 5 193690690); f=$(sf_perft "$kiwipete" 5 193690690)
  else
    b=$(sf_nps); a=$(our_nps)
    d=$(sf_perft "$startpos" 6 119060324); c=$(our_perft "$startpos" 6 119060324)
    f=$(sf_perft "$kiwipete" 5 193690690); e=$(our_perft "$kiwipete" 5 193690690)
  fi
  echo "$a $b $c $d $e $f" | awk '{printf "%.3f %.3f %.3f %d %d %.3f %.3f %.3f %.3f\n",
    $1 / $2, $4 / $3, $6 / $5, $1, $2, $3, $4, $5, $6}'
}

echo "core $core, $rounds rounds; per round: search ratio, perft start ratio, perft Kiwipete ratio," \
     "our NPS, stockfish NPS, our/stockfish perft 6 s, our/stockfish Kiwipete 5 s"
for r in $(seq "$rounds"); do
  round "$r" | tee -a "$work/rounds"
done

median() {  # column label
  sort -n -k"$1" "$work/rounds" | awk -v c="$1" -v label="$2" '{v[NR] = $c}
    END {printf "%-34s %.2fx (%.2f-%.2f)\n", label, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2,
         v[1], v[NR]}'
}
echo "== medians (min-max) over $rounds rounds"
median 1 "search: bench $depth NPS / stockfish"
median 2 "perft start position depth 6"
median 3 "perft Kiwipete depth 5"
