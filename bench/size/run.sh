#!/usr/bin/env bash
# Times compute_size through the devhost over a tree of 100,000 files in 5,000 folders against
# `du -sb` of the same tree on the host, in the same run, and prints the median ratio (target
# <= 2.5); then times 200 get_program_icon renders of distinct executables.
# Usage: bench/size/run.sh [rounds]
# PIMBEL_BENCH_SMOKE=1: one round over 40 files and 5 icons, in a prefix of its own
# (tests/bench_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
shape=(50 100 20) icon_count=200
prefix=$(realpath -m build/windows/bench-prefix)
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    rounds=${1:-1} shape=(2 5 4) icon_count=5 prefix=$(realpath -m build/windows/bench-smoke-prefix)
fi
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target size_bench
tools/wine-prefix start "$prefix"

tree="$prefix/drive_c/bench-size/tree"
icons="$prefix/drive_c/bench-size/icons"
if [ ! -f "$tree/.complete" ]; then
    rm -rf "$prefix/drive_c/bench-size"
    # 50 folders of 100 folders of 20 files each, sizes spread from 0 to 64 KiB.
    python3 - "$tree" "${shape[@]}" <<'PY'
import os, random, sys
root, outer, inner, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(1)
for a in range(outer):
    for b in range(inner):
        folder = os.path.join(root, f"a{a:02d}", f"b{b:03d}")
        os.makedirs(folder)
        for f in range(files):
            with open(os.path.join(folder, f"f{f:02d}.bin"), "wb") as out:
                out.truncate(rng.randrange(65536))
open(os.path.join(root, ".complete"), "w").close()
PY
fi
mkdir -p "$icons"
for i in $(seq 0 $((icon_count - 1))); do
    mkdir -p "$icons/$i"
    cp build/windows/bin/icon_app.exe "$icons/$i/IconBench$i.exe"
done

now() { date +%s%N; }
du -sb "$tree" >/dev/null # warm the caches as the bench does
du_times=()
for ((r = 0; r < rounds; r++)); do
    t0=$(now)
    du -sb "$tree" >/dev/null
    du_times+=($((($(now) - t0) / 1000)))
done
out=$(tools/wine-run "$prefix" build/windows/bin/size_bench.exe 'C:\bench-size\tree' 'C:\bench-size\icons' "$icon_count" "$rounds")

python3 - "${du_times[*]}" "$out" "$icon_count" <<'PY'
import statistics, sys
du = [int(x) / 1000 for x in sys.argv[1].split()]
icon_count = int(sys.argv[3])
lines = dict(l.split(" ", 1) for l in sys.argv[2].splitlines() if " " in l)
size = lines["size"].split()
total, walks = int(size[0]), [float(x) for x in size[1:]]
bare = [float(x) for x in lines["bare"].split()]
drawn, icon_ms = lines["icons"].split()
ratios = [w / d for w, d in zip(walks, du)]
print(f"compute_size: {total} bytes; ms {[round(w) for w in walks]} median {statistics.median(walks):.0f}")
print(f"du -sb:       ms {[round(d) for d in du]} median {statistics.median(du):.0f}")
print(f"bare FindFirstFileExW loop: ms {[round(b) for b in bare]} median {statistics.median(bare):.0f}")
print(f"median ratio compute_size/du: {statistics.median(ratios):.2f} (target <= 2.5)")
print(f"median ratio compute_size/bare loop: {statistics.median(walks) / statistics.median(bare):.2f}")
print(f"get_program_icon: {drawn} of {icon_count} drawn, {float(icon_ms) / icon_count:.1f} ms per icon")
PY
