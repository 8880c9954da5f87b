#!/usr/bin/env bash
# tools/format.sh — lays out every C++ source and header of the repository by .clang-format.
#   tools/format.sh          rewrites the files in place
#   tools/format.sh --check  changes nothing, lists what would change and fails if anything would
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-}
if [ -z "$format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then format=$candidate; break; fi
  done
fi
[ -n "$format" ] || { echo "format: clang-format not found (Debian: clang-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
case ${1:-} in
  --check) "$format" --style=file --dry-run -Werror "${files[@]}" ;;
  '') "$format" --style=file -i "${files[@]}" ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
