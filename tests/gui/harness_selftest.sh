#!/bin/bash
# Shows that xboard_match.py catches each kind of fault: the scripted opponent
# plays the part of the engine under test and misbehaves on purpose, against
# Fairy-Max.  A clean run of it must pass.  Ends with "N passed, N failed".
# Needs the Debian packages: xboard xvfb xauth fairymax
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=${GUI_TEST_DIR:-$(mktemp -d /tmp/mirvane-gui-self.XXXXXX)}
passed=0
failed=0

# expect NAME STATUS PATTERN SCRIPTED-ARGS... -- MATCH-ARGS...
expect() {
    local name=$1 want=$2 pattern=$3
    shift 3
    local sargs=()
    while [ "$1" != "--" ]; do sargs+=("$1"); shift; done
    shift
    mkdir -p "$out/$name"
    local wrapper="$out/$name/engine.sh"
    printf '#!/bin/sh\nexec /usr/bin/python3 %q' "$here/scripted_opponent.py" > "$wrapper"
    printf ' %q' "${sargs[@]}" >> "$wrapper"
    printf '\n' >> "$wrapper"
    chmod +x "$wrapper"
    /usr/bin/python3 "$here/xboard_match.py" --engine "$wrapper" --workdir "$out/$name" \
        "$@" > "$out/$name/report.txt" 2>&1
    local rc=$?
    if { [ "$want" = pass ] && [ $rc -eq 0 ]; } ||
       { [ "$want" = fail ] && [ $rc -ne 0 ] && grep -q -- "$pattern" "$out/$name/report.txt"; }; then
        echo "ok   $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name (status $rc, wanted $want with '$pattern'):"
        sed 's/^/     /' "$out/$name/report.txt"
        failed=$((failed + 1))
    fi
}

fm=/usr/games/fairymax
expect clean      pass ""                            --seed 1 -- --opponent $fm
expect crash      fail "Error writing to first"      --fault crash@3 -- --opponent $fm
expect illegal    fail "illegal move: "              --fault illegal@3 -- --opponent $fm
expect badformat  fail "malformed move line"         --fault badformat@3 -- --opponent $fm
expect stall      fail "time forfeit: .*engine"      --fault stall@3 -- --opponent $fm --games 1
expect falseclaim fail "false claim"                 --fault falseclaim@3 -- --opponent $fm
expect reject     fail "engine rejected a move"      --fault reject@3 -- --opponent $fm
expect acceptdraw fail "engine accepted the draw"    --fault acceptdraw -- \
    --opponent "/usr/bin/python3 $here/scripted_opponent.py --offer-draw-at 4" --expect-draw-declined
expect nocastle   fail "engine never castled"        --castling never -- --opponent $fm --expect-castle

echo "logs in $out"
echo "harness self-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
