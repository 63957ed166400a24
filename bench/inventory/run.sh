#!/usr/bin/env bash
# Times `PimbelClean.exe --dump-programs` against Wine's own `reg query` of the four Uninstall
# keys over 3,000 seeded entries, in the same run, and prints the median ratio (target <= 1.0).
# Usage: bench/inventory/run.sh [rounds]   (after ./x build)
# PIMBEL_BENCH_SMOKE=1: one round over 100 entries in a prefix of its own (tests/bench_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
per_key=750
prefix=$(realpath -m build/windows/bench-prefix)
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    rounds=${1:-1} per_key=25 prefix=$(realpath -m build/windows/bench-smoke-prefix)
fi
exe=build/windows/bin/PimbelClean.exe
[ -f "$exe" ] || { echo "build first: ./x build" >&2; exit 1; }
tools/wine-prefix start "$prefix"
run() { tools/wine-run "$prefix" "$@"; }

keys=(
    'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
    'HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
    'HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
    'HKEY_CURRENT_USER\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
)

regfile="$prefix/drive_c/bench-inventory.reg"
python3 - "$regfile" "$per_key" "${keys[@]}" <<'PY'
import sys
path, per_key, keys = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
lines = ["Windows Registry Editor Version 5.00", ""]
for k in keys:
    lines += [f"[-{k}]", ""]
n = 0
for k in keys:
    for i in range(per_key):
        n += 1
        name = f"Bench Program {n:04d}"
        lines += [
            f"[{k}\\{{BENCH-{n:04d}-0000}}]",
            f'"DisplayName"="{name} 基准"',
            f'"DisplayVersion"="{n % 17}.{n % 5}.{n}"',
            f'"Publisher"="Bench Vendor {n % 40}"',
            f'"InstallDate"="2024{1 + n % 12:02d}{1 + n % 28:02d}"',
            f'"InstallLocation"="C:\\\\Program Files\\\\Bench\\\\{n}"',
            f'"UninstallString"="\\"C:\\\\Program Files\\\\Bench\\\\{n}\\\\uninst.exe\\" /S"',
            f'"DisplayIcon"="C:\\\\Program Files\\\\Bench\\\\{n}\\\\app.exe,0"',
            f'"EstimatedSize"=dword:{n * 37:08x}',
            "",
        ]
with open(path, "w", encoding="utf-16") as f:
    f.write("\r\n".join(lines) + "\r\n")
PY
run regedit /s 'C:\bench-inventory.reg'
count=$(run "$exe" --dump-programs | grep -c '"id":')
echo "seeded entries listed: $count"

now() { date +%s%N; }
dump_times=()
reg_times=()
for ((r = 0; r < rounds; r++)); do
    t0=$(now)
    run "$exe" --dump-programs >/dev/null
    t1=$(now)
    for k in "${keys[@]}"; do run reg query "$k" /s >/dev/null; done
    t2=$(now)
    dump_times+=($(((t1 - t0) / 1000000)))
    reg_times+=($(((t2 - t1) / 1000000)))
done

python3 - "${dump_times[*]}" "${reg_times[*]}" <<'PY'
import statistics, sys
dump = [int(x) for x in sys.argv[1].split()]
reg = [int(x) for x in sys.argv[2].split()]
ratios = [d / r for d, r in zip(dump, reg)]
print(f"dump --dump-programs ms: {dump} median {statistics.median(dump)}")
print(f"reg query (4 keys)   ms: {reg} median {statistics.median(reg)}")
print(f"median ratio dump/reg: {statistics.median(ratios):.2f} (target <= 1.0)")
PY
