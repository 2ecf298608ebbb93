#!/usr/bin/env bash
# Formats the tree: C++ with clang-format (the rules in .clang-format),
# JavaScript with prettier (scripts/tools/prettier.json), Python with black
# (lines of 100, as the rest). With --check it only says which files it would
# change, and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t cpp < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
mapfile -t js < <(git ls-files '*.js' '*.cjs' '*.mjs')
mapfile -t py < <(git ls-files '*.py')
scripts/tools/setup.sh
prettier=(scripts/tools/node_modules/.bin/prettier --config scripts/tools/prettier.json)
black=(/usr/bin/black --line-length 100)
if [ "${1:-}" = "--check" ]; then
    bad=0
    if ! out=$(clang-format --dry-run --Werror "${cpp[@]}" 2>&1); then
        echo "$out" | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /'
        bad=1
    fi
    if ! out=$("${prettier[@]}" --list-different "${js[@]}" 2>&1); then
        echo "$out" | sed 's/^/needs prettier: /'
        bad=1
    fi
    if ! out=$("${black[@]}" --check "${py[@]}" 2>&1); then
        echo "$out" | grep -q '^would reformat ' || echo "$out"  # black itself failed
        echo "$out" | sed -n 's/^would reformat /needs black: /p'
        bad=1
    fi
    if [ $bad -ne 0 ]; then
        echo "format: run ./scripts/format.sh to format these files" >&2
        exit 1
    fi
    echo "format: ${#cpp[@]} C++, ${#js[@]} JavaScript and ${#py[@]} Python files clean"
else
    clang-format -i "${cpp[@]}"
    "${prettier[@]}" --write "${js[@]}" >/dev/null
    "${black[@]}" --quiet "${py[@]}"
fi
