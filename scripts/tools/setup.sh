#!/usr/bin/env bash
# Installs the JavaScript formatter and linter (prettier, eslint) from npm, as
# the lockfile beside this script names them, unless that install is already
# in place.
set -euo pipefail
cd "$(dirname "$0")"
if cmp -s package-lock.json node_modules/.rally-lockfile; then exit 0; fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.rally-lockfile
