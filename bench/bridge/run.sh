#!/usr/bin/env bash
# Builds and runs the bridge benchmark under Wine: ./bench/bridge/run.sh [count]
# PIMBEL_BENCH_SMOKE=1 makes 200 round trips (tests/bench_smoke.sh: the bench still runs to its figures).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target bridge_bench bench_line_echo PimbelClean-devhost
tools/wine-prefix start build/windows/wineprefix
[ -z "${PIMBEL_BENCH_SMOKE:-}" ] || (($#)) || set -- 200
exec tools/wine-run build/windows/wineprefix build/windows/bin/bridge_bench.exe "$@"
