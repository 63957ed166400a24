#!/usr/bin/env bash
# Times scan_all_leftovers (50 uncleaned history entries) against scan_leftovers of one program, and
# scan_leftovers against a bare listing-and-walk loop over the same folders, on a sealed prefix of
# its own with about 300 folders below each scan root and 20 matching folders of 1,000 files each.
# Usage: bench/leftover/run.sh [rounds]
# PIMBEL_BENCH_SMOKE=1: one round over 5 folders per root and 10 files per matching folder, in a
# prefix of its own (tests/bench_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
fillers=300 files=1000
prefix=$(realpath -m build/windows/bench-leftover-prefix)
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    rounds=${1:-1} fillers=5 files=10 prefix=$(realpath -m build/windows/bench-leftover-smoke-prefix)
fi
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target leftover_bench
tools/wine-prefix start "$prefix" sealed

if [ ! -f "$prefix/drive_c/.bench-leftover-complete" ]; then
    python3 - "$prefix/drive_c" "$(whoami)" "$fillers" "$files" <<'PY'
import os, sys
c, user, fillers, files = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
profile = os.path.join(c, "users", user, "AppData")
roots = [os.path.join(c, "Program Files"), os.path.join(c, "Program Files (x86)"),
         os.path.join(c, "ProgramData"), os.path.join(profile, "Local"), os.path.join(profile, "Roaming"),
         os.path.join(profile, "Local", "Low"), c]
for root in roots:
    for i in range(fillers):
        for child in ("a", "b"):
            os.makedirs(os.path.join(root, f"filler-{i:03d}", child), exist_ok=True)
for k in range(20):
    folder = os.path.join(roots[k % len(roots)], f"Benchsoft Data {k:02d}", "files")
    os.makedirs(folder, exist_ok=True)
    for f in range(files):
        with open(os.path.join(folder, f"f{f:04d}.bin"), "wb") as out:
            out.truncate(2048)
open(os.path.join(c, ".bench-leftover-complete"), "w").close()
PY
fi

out=$(tools/wine-run-sealed "$prefix" build/windows/bin/leftover_bench.exe "$rounds")
tools/wine-prefix stop "$prefix"

python3 - "$out" <<'PY'
import statistics, sys
lines = dict(l.split(" ", 1) for l in sys.argv[1].splitlines() if " " in l)
times = {k: [float(x) for x in lines[k].split()] for k in ("all", "one", "bare")}
for k, label in (("all", "scan_all_leftovers (50 entries)"), ("one", "scan_leftovers (1 program)"),
                 ("bare", "bare listing-and-walk loop")):
    print(f"{label}: ms {[round(t) for t in times[k]]} median {statistics.median(times[k]):.0f}")
print(f"items per program: {lines['items']}")
m = {k: statistics.median(v) for k, v in times.items()}
print(f"ratio scan_all_leftovers/scan_leftovers: {m['all'] / m['one']:.2f} (target <= 3)")
print(f"ratio scan_leftovers/bare loop: {m['one'] / m['bare']:.2f} (target <= 1.3)")
PY
