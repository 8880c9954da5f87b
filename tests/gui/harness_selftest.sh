#!/bin/bash
# Shows that xboard_match.py catches each kind of fault: the scripted opponent
# plays the part of the engine under test and misbehaves on purpose, against
# Fairy-Max.  A clean run of it must pass.  The last cases turn it round: the
# opponent crashes, once (the match is played again and passes) or every time
# (skipped), and a fault of the engine still fails beside the opponent's crash.
# Ends with "N passed, N failed".
# Needs the Debian packages: xboard xvfb xauth fairymax
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=${GUI_TEST_DIR:-$(mktemp -d /tmp/mirvane-gui-self.XXXXXX)}
passed=0
failed=0

# expect NAME pass|fail|skip PATTERN SCRIPTED-ARGS... -- MATCH-ARGS...
# The report must also contain PATTERN, when one is given.
expect() {
    local name=$1 want=$2 pattern=$3
    shift 3
    local sargs=()
    while [ "$1" != "--" ]; do sargs+=("$1"); shift; done
    shift
    rm -rf "${out:?}/$name"
    mkdir -p "$out/$name"
    local wrapper="$out/$name/engine.sh"
    printf '#!/bin/sh\nexec /usr/bin/python3 %q' "$here/scripted_opponent.py" > "$wrapper"
    printf ' %q' "${sargs[@]}" >> "$wrapper"
    printf '\n' >> "$wrapper"
    chmod +x "$wrapper"
    /usr/bin/python3 "$here/xboard_match.py" --engine "$wrapper" --workdir "$out/$name" \
        "$@" > "$out/$name/report.txt" 2>&1
    local rc=$?
    local got=fail
    [ $rc -eq 0 ] && got=pass
    [ $rc -eq 77 ] && got=skip
    if [ "$got" = "$want" ] && grep -q -- "$pattern" "$out/$name/report.txt"; then
        echo "ok   $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name (status $rc, wanted $want with '$pattern'):"
        sed 's/^/     /' "$out/$name/report.txt"
        failed=$((failed + 1))
    fi
}

# Debian's Fairy-Max reads uninitialised stack on xboard's "computer" command
# and crashes in some starts, as address randomisation falls: without it, it
# does not.  It gets its own working directory from xboard_match.py.
fm="setarch $(uname -m) -R /usr/games/fairymax"
scripted="/usr/bin/python3 $here/scripted_opponent.py"
expect clean      pass ""                            --seed 1 -- --opponent "$fm"
expect crash      fail "Error writing to first"      --fault crash@3 -- --opponent "$fm"
expect illegal    fail "illegal move: "              --fault illegal@3 -- --opponent "$fm"
expect badformat  fail "malformed move line"         --fault badformat@3 -- --opponent "$fm"
expect stall      fail "time forfeit: .*engine"      --fault stall@3 -- --opponent "$fm" --games 1
expect falseclaim fail "false claim"                 --fault falseclaim@3 -- --opponent "$fm"
expect reject     fail "engine rejected a move"      --fault reject@3 -- --opponent "$fm"
expect acceptdraw fail "engine accepted the draw"    --fault acceptdraw -- \
    --opponent "/usr/bin/python3 $here/scripted_opponent.py --offer-draw-at 4" --expect-draw-declined
expect nocastle   fail "the engine castled in no game" --castling never -- --opponent "$fm" --expect-castle
expect opp_crash_once   pass "first attempt lost its opponent" --seed 1 -- \
    --opponent "$scripted --fault crash@0 --fault-once $out/opp_crash_once/crashed"
expect opp_crash_always skip "SKIPPED: the opponent failed in both" --seed 1 -- \
    --opponent "$scripted --fault crash@0"
expect opp_dies_on_move skip "ended by exit 3 while the match was on" --seed 1 -- \
    --opponent "$scripted --fault crash@3"
expect opp_crash_engine_fault fail "malformed move line" --fault badformat@1 -- \
    --opponent "$scripted --fault crash@0" --games 1

echo "logs in $out"
echo "harness self-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
