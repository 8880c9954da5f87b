#!/bin/bash
# Checks the direction of the includes: each folder of src/ may include only itself and the layers below.
#   core, lowest first: config  <-  board  <-  eval  <-  table  <-  search  <-  engine
#   front ends on the core, blind to each other: xboard, uci  <-  main.cpp (may include anything)
# A folder the ladder does not place fails, so a new folder has to be given its rung here.
# layers_test.sh --self-test  builds small trees with one wrong include each and expects every one refused.
set -u

rank() {  # rank FOLDER: the rung of a core folder, 9 for a front end; nothing for an unknown folder
    case $1 in
        config) echo 0 ;;
        board) echo 1 ;;
        eval) echo 2 ;;
        table) echo 3 ;;
        search) echo 4 ;;
        engine) echo 5 ;;
        xboard|uci) echo 9 ;;
    esac
}
allowed() {  # allowed LAYER INCLUDED
    local from to
    from=$(rank "$1") to=$(rank "$2")
    [ -n "$from" ] && [ -n "$to" ] || return 1
    [ "$1" = "$2" ] && return 0
    # Below the front ends, a folder sees its own rung and the ones under it; front ends see only the core.
    [ "$to" -lt 9 ] && { [ "$from" -eq 9 ] || [ "$to" -le "$from" ]; }
}
check() {  # check SRC_DIR: prints each include pointing up or sideways, fails when there is one
    local src=$1 faults=0 dir layer hit file included
    for dir in "$src"/*/; do
        layer=$(basename "$dir")
        if [ -z "$(rank "$layer")" ]; then
            echo "layers: src/$layer/ has no place in the ladder"
            faults=$((faults + 1))
            continue
        fi
        while IFS= read -r hit; do
            file=${hit%%:*}
            included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
            if ! allowed "$layer" "$included"; then
                echo "layers: ${file#"$src"/} includes $included/, above or beside its layer"
                faults=$((faults + 1))
            fi
        done < <(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$dir"*.cpp "$dir"*.h 2>/dev/null)
    done
    [ "$faults" -eq 0 ] && echo "layers: every include points down"
    [ "$faults" -eq 0 ]
}

self_test() {  # one sound tree passes; each tree with one wrong include added is refused
    local tmp failed=0 case file line
    tmp=$(mktemp -d) || return 1
    make_tree() {  # a tree whose includes all point down
        rm -rf "$tmp/src" && mkdir -p "$tmp/src"/{config,board,eval,table,search,engine,xboard,uci}
        echo '#include "config/config.h"' >"$tmp/src/board/board.h"
        printf '#include "board/board.h"\n#include "config/config.h"\n' >"$tmp/src/eval/eval.h"
        echo '#include "eval/eval.h"' >"$tmp/src/table/table.h"
        printf '#include "table/table.h"\n#include "board/board.h"\n' >"$tmp/src/search/search.cpp"
        echo '#include "search/search.h"' >"$tmp/src/engine/engine.h"
        printf '#include "engine/engine.h"\n#include "xboard/xboard.h"\n' >"$tmp/src/xboard/loop.cpp"
        echo '#include "board/board.h"' >"$tmp/src/uci/uci.h"
        echo '#include "uci/uci.h"' >"$tmp/src/main.cpp"
        touch "$tmp/src/config/config.h"
    }
    make_tree
    if ! check "$tmp/src" >/dev/null; then
        echo "self-test: a tree whose includes point down was refused"
        failed=1
    fi
    # FILE|INCLUDE LINE: one include pointing up, sideways or out of the ladder
    while IFS='|' read -r file line; do
        make_tree
        mkdir -p "$(dirname "$tmp/src/$file")"
        echo "$line" >>"$tmp/src/$file"
        if check "$tmp/src" >/dev/null; then
            echo "self-test: $file with '$line' was let through"
            failed=1
        fi
    done <<'CASES'
board/board.h|#include "search/search.h"
board/fen.cpp|#include "eval/eval.h"
config/config.h|#include "board/board.h"
eval/evaluate.cpp|  #  include "table/table.h"
search/search.cpp|#include "xboard/xboard.h"
search/search.cpp|#include "uci/uci.h"
search/search.cpp|#include "engine/engine.h"
engine/engine.h|#include "xboard/xboard.h"
uci/uci.h|#include "xboard/xboard.h"
xboard/loop.cpp|#include "uci/uci.h"
table/table.h|#include "search/search.h"
tools/tool.cpp|#include "board/board.h"
CASES
    rm -rf "$tmp"
    [ "$failed" -eq 0 ] && echo "self-test: the sound tree passes and every wrong include is refused"
    [ "$failed" -eq 0 ]
}

case ${1:?usage: layers_test.sh SRC_DIR | --self-test} in
    --self-test) self_test ;;
    *) check "$1" ;;
esac
