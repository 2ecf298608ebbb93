#!/usr/bin/env bash
# Lints the JavaScript with eslint (scripts/tools/eslint.config.mjs) and the
# Python with pyflakes: undefined and unused names and the like, the faults a
# formatter cannot see. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t js < <(git ls-files '*.js' '*.cjs' '*.mjs')
mapfile -t py < <(git ls-files '*.py')
scripts/tools/setup.sh
bad=0
scripts/tools/node_modules/.bin/eslint --config scripts/tools/eslint.config.mjs --max-warnings 0 \
    "${js[@]}" || bad=1
/usr/bin/python3 -m pyflakes "${py[@]}" || bad=1
if [ $bad -ne 0 ]; then
    echo "lint: fix the findings above" >&2
    exit 1
fi
echo "lint: ${#js[@]} JavaScript and ${#py[@]} Python files clean"
