#!/usr/bin/env bash
# Runs the built PimbelClean.exe under Wine in the development prefix, passing the arguments on
# (for example: ./x run --dump-programs).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=build/windows/wineprefix
tools/wine-prefix start "$prefix"
exec tools/wine-run "$prefix" build/windows/bin/PimbelClean.exe "$@"
