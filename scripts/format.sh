#!/usr/bin/env bash
# Formats the C++ tree with clang-format (the rules in .clang-format), or with
# --check only says which files it would change and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = "--check" ]; then
    if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
        echo "$out" | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /'
        echo "format: run ./scripts/format.sh to format these files" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files clean"
else
    clang-format -i "${files[@]}"
fi
