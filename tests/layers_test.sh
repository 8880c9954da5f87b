#!/bin/bash
# Checks the direction of the includes: each folder of src/ may include only itself and the layers below.
#   core (board eval hash search config)  <-  shell (xboard), uci  <-  main.cpp
set -u
src=${1:?usage: layers_test.sh SRC_DIR}
core="board eval hash search config"
allowed() {  # allowed LAYER INCLUDED
    case $1 in
        board|eval|hash|search|config) [[ " $core " == *" $2 "* ]] ;;
        shell) [[ " $core shell " == *" $2 "* ]] ;;
        uci) [[ " $core uci " == *" $2 "* ]] ;;
        *) return 1 ;;
    esac
}
faults=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    while IFS= read -r hit; do
        file=${hit%%:*}
        included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
        if ! allowed "$layer" "$included"; then
            echo "layers: ${file#$src/} includes $included/, above or beside its layer"
            faults=$((faults + 1))
        fi
    done < <(grep -HE '^#include "[^"]+/' "$dir"*.cpp "$dir"*.h 2>/dev/null)
done
[ "$faults" -eq 0 ] && echo "layers: every include points down"
[ "$faults" -eq 0 ]
