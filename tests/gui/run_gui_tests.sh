#!/bin/bash
# Runs the GUI-level checks of the engine, one after another, and ends with a
# "N passed, N failed" line.  Usage: tests/gui/run_gui_tests.sh [ENGINE]
# Needs the Debian packages: xboard xvfb xauth fairymax hoichess
set -u
here=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$here/../../build/mirvane}
out=${GUI_TEST_DIR:-$(mktemp -d /tmp/mirvane-gui.XXXXXX)}
py=/usr/bin/python3
# Without the GUI and its opponents there is nothing to run: report the test as skipped.
for need in /usr/games/xboard /usr/games/fairymax /usr/games/hoichess; do
    [ -x "$need" ] || { echo "gui: $need not installed, skipping"; exit 77; }
done
command -v xvfb-run >/dev/null || { echo "gui: xvfb-run not installed, skipping"; exit 77; }
passed=0
failed=0

run() {
    local name=$1
    shift
    echo "=== $name"
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "=== $name FAILED"
    fi
}

match() {
    local name=$1
    shift
    run "$name" "$py" "$here/xboard_match.py" --engine "$engine" --workdir "$out/$name" "$@"
}

run analysis "$py" "$here/analysis_session.py" --engine "$engine" --workdir "$out/analysis"
match fairymax --opponent /usr/games/fairymax
match hoichess --opponent "/usr/games/hoichess -x"
match castling --opponent /usr/games/fairymax --lpf "$here/positions/castling.fen" --expect-castle
match black_to_move --opponent "/usr/games/hoichess -x" --lpf "$here/positions/black_to_move.fen" --games 4
match underpromotion --opponent /usr/games/fairymax --lpf "$here/positions/underpromotion.fen" \
    --games 4 --expect-first c8=R,c1=R
match underpromotion_input --opponent "$py $here/scripted_opponent.py --promote n" \
    --lpf "$here/positions/underpromotion.fen" --games 4 --expect-first c8=R,c1=R
match opponent_castles --opponent "$py $here/scripted_opponent.py --castling prefer" \
    --lpf "$here/positions/opponent_castles.fen" --games 4
match draw_offer --opponent "$py $here/scripted_opponent.py --offer-draw-at 6" --expect-draw-declined

echo "logs in $out"
echo "gui: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
