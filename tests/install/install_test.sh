#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and tries what a user gets: the engine on the PATH,
# its manual page, and the example settings file, which must give the same game as no file at all.
# Usage: tests/install/install_test.sh CMAKE BUILD_DIR      (exit 77: man or groff missing)
set -u
cmake_command=$1
build_dir=$2
for tool in man groff; do
    command -v "$tool" >/dev/null || { echo "install: $tool not installed, skipping"; exit 77; }
done
export LC_ALL=C.UTF-8 MANWIDTH=80
unset MANPATH MANOPT
work=$(mktemp -d /tmp/mirvane-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The engine's whole output for the given input lines, run in directory $1.
run_engine() {
    local dir=$1 engine=$2
    shift 2
    (cd "$dir" && printf '%s\n' "$@" | "$engine" 2>&1)
}

# --- what the install puts where
"$cmake_command" --install "$build_dir" --prefix "$prefix" || { echo "FAIL: cmake --install"; exit 1; }
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/mirvane ./share/doc/mirvane/mirvane.ini ./share/man/man6/mirvane.6 " ] ||
    fail "installed files: $installed"
[ -x "$prefix/bin/mirvane" ] || { echo "FAIL: no executable bin/mirvane"; exit 1; }
page=$prefix/share/man/man6/mirvane.6
example=$prefix/share/doc/mirvane/mirvane.ini

# --- the engine, found on the PATH as a GUI finds it, answers the protocol's opening
export PATH="$prefix/bin:$PATH"
[ "$(command -v mirvane)" = "$prefix/bin/mirvane" ] || fail "mirvane on the PATH is $(command -v mirvane)"
mkdir "$work/plain"
# The prompt before "xboard" stands on the line of its answer.
feature_lines() { sed -nE 's/^(> )?(feature .*)/\2/p'; }
features=$(run_engine "$work/plain" mirvane xboard "protover 2" | feature_lines)
[ "$(head -n 1 <<<"$features")" = "feature done=0" ] || fail "xboard is not answered with feature done=0"
[ "$(tail -n 1 <<<"$features")" = "feature done=1" ] || fail "protover 2 does not end with feature done=1"
for feature in 'myname="MirVane ' 'ping=1' 'setboard=' 'reuse=0' 'sigint=0' 'memory=1' 'analyze=1' 'colors=1'; do
    grep -qF "feature $feature" <<<"$features" || fail "no feature $feature"
done
built=$(run_engine "$work/plain" "$build_dir/mirvane" xboard "protover 2" | feature_lines)
[ "$features" = "$built" ] || fail "the installed engine's features differ from the build's"

# --- the manual page: found through the PATH, renders without a warning, tells what it must
[ "$(man -w mirvane 2>&1)" = "$page" ] || fail "man -w mirvane gives: $(man -w mirvane 2>&1)"
groff_warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
[ -z "$groff_warnings" ] || fail "groff -ww warns: $groff_warnings"
manual=$(man --warnings=w -l "$page" 2>"$work/man.err")
[ $? -eq 0 ] || fail "man -l failed"
[ -s "$work/man.err" ] && fail "man -l warns: $(cat "$work/man.err")"
while IFS= read -r line; do
    [ "${#line}" -le "$MANWIDTH" ] || fail "manual line wider than $MANWIDTH columns: $line"
done <<<"$manual"
# Phrases the page must hold: sections, every hash option with its size, how to run it.
phrases=("NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "XBOARD PROTOCOL" "UCI PROTOCOL" "SETTINGS FILE" "FILES"
    "EXAMPLES" "EXIT STATUS" "-hash-3 16 bits, 1,048,576 bytes" "-hash-6 17 bits, 2,097,152 bytes"
    "-hash-12 18 bits, 4,194,304 bytes" "-hash-22 20 bits, 16,777,216 bytes" "-hash-32 19 bits, 8,388,608 bytes"
    "-hash-82 22 bits, 67,108,864 bytes" "-hash-164 23 bits, 134,217,728 bytes" "xboard -fcp mirvane -fd"
    "./mirvane.ini" "share/doc/mirvane/mirvane.ini" "first command the engine reads is uci" "Clear Hash")
flat=$(tr -s ' \n' '  ' <<<"$manual")
for phrase in "${phrases[@]}"; do
    grep -qF -- "$phrase" <<<"$flat" || fail "manual page lacks: $phrase"
done

# --- the example settings file holds every key, records only where they change nothing
keys=(use_bookthinker use_resign pawn_value knight_value bishop_value rook_value queen_value king_value Use_New
    Use_Big1 Use_BigAll Use_Deep Use_Old show_hash_stats castling_incentive use_draw_offer use_hashsize
    time_adjust resign_count resign_score pawn_value_endgame knight_value_endgame bishop_value_endgame
    rook_value_endgame queen_value_endgame king_value_endgame use_insuf_draw own_book best_book_move limit_strength elo)
for key in "${keys[@]}"; do
    [ "$(grep -cE "^(\*| ) +$key +[0-9]+ +[^ ]" "$example")" = 1 ] || fail "example: no one line with a comment for $key"
done
# Every asterisk must start a record of a known key: a stray one in a comment would start a record.
while IFS= read -r line; do
    key=$(sed -E 's/^\* +([^ ]+) .*/\1/' <<<"$line")
    [[ "$line" == "* "* && "${line:1}" != *"*"* && " ${keys[*]} " == *" $key "* ]] ||
        fail "example: asterisk outside a record: $line"
done < <(grep -F '*' "$example")

# The settings lines the example prints at every new game: the built-in values.
expected_settings='[mirvane] pawn value   = 140
[mirvane] knight value = 400
[mirvane] bishop value = 400
[mirvane] rook value   = 600
[mirvane] queen value  = 1200
[mirvane] king value   = 3200
[mirvane] end pawn val   = 160
[mirvane] end knight val = 440
[mirvane] end bishop val = 460
[mirvane] end rook val   = 640
[mirvane] end queen val  = 1200
[mirvane] end king val   = 3200
[mirvane] castle bonus = 80
[mirvane] resign score = -90
[mirvane] resign count = 3 (default)
[mirvane] time adjust  = 60
[mirvane] hashtable keep method = new'

# Output with the settings report of each new game replaced by one marker line, and the time and node
# columns of thinking lines dropped (they vary from run to run). After "xboard" the reports are comment
# lines: the mark is taken off first.
normalise() {
    sed 's/^# //' | awk '/^No mirvane.ini file found/ { print "<settings>"; next }
         /^mirvane.ini found/ { skipping = 1; next }
         skipping && $0 == "done. " { skipping = 0; print "<settings>"; next }
         skipping { next }
         $1 ~ /^[0-9]+$/ && $2 ~ /^-?[0-9]+$/ && $3 ~ /^[0-9]+$/ && $4 ~ /^[0-9]+$/ {
             $3 = ""; $4 = ""; print; next }
         { print }'
}
settings_reports() { sed 's/^# //' | awk '/^mirvane.ini found/ { on = 1; next } $0 == "done. " { on = 0; next } on && NF'; }

mkdir "$work/example" "$work/control"
cp "$example" "$work/example/mirvane.ini"
# Sessions: a name, a record that must change the session's output (proof that the session sees the
# setting), and the input lines. Each is run without a file, with the example and with the example
# plus that record; the first two must agree.
check_session() {
    local name=$1 control=$2
    shift 2
    { cat "$example"; echo "$control"; } >"$work/control/mirvane.ini"
    local without with changed
    without=$(run_engine "$work/plain" mirvane xboard "$@")
    with=$(run_engine "$work/example" mirvane xboard "$@")
    changed=$(run_engine "$work/control" mirvane xboard "$@")
    if [ "$(normalise <<<"$without")" != "$(normalise <<<"$with")" ]; then
        fail "$name: the example changes the session"
        diff <(normalise <<<"$without") <(normalise <<<"$with") | head -20
    fi
    [ "$(normalise <<<"$without")" != "$(normalise <<<"$changed")" ] ||
        fail "$name: the session does not show '$control'"
}
# Read before the first command and at every new game, the example prints the built-in values each time.
reports=$(run_engine "$work/example" mirvane xboard new new | settings_reports)
three=$(printf '%s\n%s\n%s' "$expected_settings" "$expected_settings" "$expected_settings")
if [ "$reports" != "$three" ]; then
    fail "the example's settings lines are not the built-in values"
    diff <(echo "$three") <(echo "$reports")
fi
# Table size and keep method; memory is obeyed between two games.
check_session table "* use_hashsize 32" new "memory 82" new
# Piece values, castling bonus and statistics in a fixed-depth search.
check_session search "* pawn_value 100" post new "sd 3" force e2e4 e7e5 g1f3 b8c6 go
check_session statistics "* show_hash_stats 1" new "sd 2" go
# "black" makes the engine play White.
check_session colours "* use_bookthinker 1" new "sd 1" black
# Hopelessly lost: no resignation.
check_session resign "* use_resign 1" new "sd 2" "setboard 7k/8/8/8/8/Q7/Q7/K7 b - - 0 1" go
# King and knight against king, two engine turns: no draw claim.
check_session insufficient "* use_insuf_draw 1" new "sd 2" "setboard 4k3/8/8/8/8/8/8/4K1N1 b - - 0 1" go go
# A rook each, two engine turns: no draw offer.
check_session draw_offer "* use_draw_offer 1" new "sd 2" "setboard r3k3/8/8/8/8/8/8/4K2R b - - 0 1" go go

if [ "$failures" -eq 0 ]; then
    echo "install: all checks passed ($prefix)"
else
    echo "install: $failures checks failed"
fi
[ "$failures" -eq 0 ]
