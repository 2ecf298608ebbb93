#!/usr/bin/env bash
# Installs the signalling service's one package (ws) from npm, as its lockfile
# names it, unless that install is already in place.
set -euo pipefail
cd "$(dirname "$0")"
if cmp -s package-lock.json node_modules/.rally-lockfile; then exit 0; fi
npm ci --omit=dev --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.rally-lockfile
