#!/usr/bin/env bash
# Times moving a 100,000-file folder into the quarantine against deleting an identical folder for
# good, in the Wine test prefix. Target: the move costs at most 1/10 of the deletion.
# Usage: bench/quarantine/run.sh [rounds]
# PIMBEL_BENCH_SMOKE=1: one round of 100 files in the smoke run's prefix (tests/bench_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-3} files=100000 prefix=$(realpath -m build/windows/wineprefix)
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    rounds=${1:-1} files=100 prefix=$(realpath -m build/windows/bench-smoke-prefix)
fi
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target quarantine_bench
tools/wine-prefix start "$prefix"
out=$(tools/wine-run "$prefix" build/windows/bin/quarantine_bench.exe "$rounds" "$files")

python3 - "$out" "$files" <<'PY'
import statistics, sys
lines = dict(l.split(" ", 1) for l in sys.argv[1].splitlines() if " " in l)
times = {k: [float(x) for x in lines[k].split()] for k in ("move", "delete")}
for k, label in (("move", "move into the quarantine"), ("delete", "delete for good")):
    print(f"{label} ({sys.argv[2]} files): ms {[round(t, 1) for t in times[k]]} median {statistics.median(times[k]):.1f}")
m = {k: statistics.median(v) for k, v in times.items()}
print(f"ratio move/delete: {m['move'] / m['delete']:.4f} (target <= 0.1)")
PY
