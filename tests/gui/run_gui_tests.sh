#!/bin/bash
# Runs the GUI-level checks of the engine, one after another, and ends with a
# "N passed, N failed, N skipped" line.  A match is skipped only when its
# opponent crashed twice (see xboard_match.py); that does not fail the run.
# Usage: tests/gui/run_gui_tests.sh [ENGINE]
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
for tool in xvfb-run setarch; do
    command -v $tool >/dev/null || { echo "gui: $tool not installed, skipping"; exit 77; }
done
passed=0
failed=0
skipped=0
# Debian's Fairy-Max reads uninitialised stack on xboard's "computer" command
# and crashes in some starts, as address randomisation falls: without it, it
# does not.  It gets its own working directory from xboard_match.py.
fairymax="setarch $(uname -m) -R /usr/games/fairymax"

run() {
    local name=$1
    shift
    echo "=== $name"
    "$@"
    case $? in
        0) passed=$((passed + 1)) ;;
        77) skipped=$((skipped + 1)); echo "=== $name SKIPPED (the opponent failed)" ;;
        *) failed=$((failed + 1)); echo "=== $name FAILED" ;;
    esac
}

match() {
    local name=$1
    shift
    run "$name" "$py" "$here/xboard_match.py" --engine "$engine" --workdir "$out/$name" "$@"
}

run analysis "$py" "$here/analysis_session.py" --engine "$engine" --workdir "$out/analysis"
match fairymax --opponent "$fairymax"
match hoichess --opponent "/usr/games/hoichess -x"
match castling --opponent "$fairymax" --lpf "$here/positions/castling.fen" --expect-castle
match black_to_move --opponent "/usr/games/hoichess -x" --lpf "$here/positions/black_to_move.fen" --games 4
match underpromotion --opponent "$fairymax" --lpf "$here/positions/underpromotion.fen" \
    --games 4 --expect-first c8=R,c1=R
match underpromotion_input --opponent "$py $here/scripted_opponent.py --promote n" \
    --lpf "$here/positions/underpromotion.fen" --games 4 --expect-first c8=R,c1=R
match opponent_castles --opponent "$py $here/scripted_opponent.py --castling prefer" \
    --lpf "$here/positions/opponent_castles.fen" --games 4
match draw_offer --opponent "$py $here/scripted_opponent.py --offer-draw-at 6" --expect-draw-declined
# A second per move: the engine must think for most of it, not a sliver, and
# not overrun it (xboard keeps no clock under -st).
match fixed_time --opponent "$py $here/scripted_opponent.py" --st 1 --min-mean-move-time 0.6 \
    --max-move-time 2
# White opens 1.a3: the engine, as Black, must take it for a move and answer it;
# White's a3a4 next would be refused by an engine that let the a3 pass by.
match opens_a3 --opponent "$py $here/scripted_opponent.py --line a2a3,any,a3a4" \
    --expect-answer a2a3

# GNOME Chess sends neither "new" nor "protover": the engine must be ready for its first lines.
# Needs gnome-chess, dbus-x11, xdotool (skipped without them).
gnome_chess() {
    run "gnome_chess_engine_$1" xvfb-run -a -s "-screen 0 1280x900x24" "$py" "$here/gnome_chess_game.py" \
        --engine "$engine" --engine-plays "$1" --workdir "$out/gnome_chess_$1"
}
gnome_chess white
gnome_chess black

echo "logs in $out"
echo "gui: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
