#!/bin/bash
# Two short games of the engine in UCI mode under xboard, through polyglot, against Fairy-Max.
# Usage: tests/gui/uci_polyglot_match.sh [ENGINE]
# Needs the Debian packages: xboard xvfb xauth polyglot fairymax
# Exit status: 0 passed, 1 the engine failed, 77 skipped (tools missing, or Fairy-Max crashed or failed twice).
set -u
here=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$here/../../build/mirvane}
for need in /usr/games/xboard /usr/games/polyglot /usr/games/fairymax; do
    [ -x "$need" ] || { echo "uci_polyglot: $need not installed, skipping"; exit 77; }
done
command -v xvfb-run >/dev/null || { echo "uci_polyglot: xvfb-run not installed, skipping"; exit 77; }
command -v setarch >/dev/null || { echo "uci_polyglot: setarch not installed, skipping"; exit 77; }
out=${GUI_TEST_DIR:-$(mktemp -d /tmp/mirvane-uci-gui.XXXXXX)}

# Debian's Fairy-Max 5.0b crashes on some starts with address randomisation on; without it, it does not.
# UCI_MATCH_OPPONENT replaces it (an xboard engine command line), e.g. to show the retry.
opponent=${UCI_MATCH_OPPONENT:-setarch $(uname -m) -R /usr/games/fairymax}
for attempt in 1 2; do
    /usr/bin/python3 "$here/uci_polyglot_match.py" --engine "$engine" --opponent "$opponent" \
        --games 2 --tc 0:20 --inc 1 --workdir "$out/attempt$attempt"
    status=$?
    [ "$status" -eq 3 ] || break
    echo "uci_polyglot: attempt $attempt: the opponent crashed or failed (its fault, not the engine's)"
done
case $status in
    0) echo "uci_polyglot: passed" ;;
    3) echo "uci_polyglot: skipped: the opponent crashed or failed in both attempts, logs in $out"; exit 77 ;;
    2) echo "uci_polyglot: skipped: tools missing"; exit 77 ;;
    *) echo "uci_polyglot: FAILED, logs in $out"; exit 1 ;;
esac
