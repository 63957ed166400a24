#!/usr/bin/env bash
# Builds and runs the bridge benchmark under Wine: ./bench/bridge/run.sh [count]
# PIMBEL_BENCH_SMOKE=1 makes 200 round trips in the smoke run's prefix (tests/bench_smoke.sh: the
# bench still runs to its figures).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target bridge_bench bench_line_echo PimbelClean-devhost
prefix=build/windows/wineprefix
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    prefix=build/windows/bench-smoke-prefix
    (($#)) || set -- 200
fi
tools/wine-prefix start "$prefix"
exec tools/wine-run "$prefix" build/windows/bin/bridge_bench.exe "$@"
