#!/usr/bin/env bash
# Every benchmark of bench/ once, on tiny data (PIMBEL_BENCH_SMOKE=1): each must run to its figures,
# so none rots unnoticed. The figures themselves are not judged here.
set -uo pipefail
cd "$(dirname "$0")/.."
export PIMBEL_BENCH_SMOKE=1
out=$(mktemp)
# The benches leave their prefixes' servers running for the next round; a smoke run has none. None
# of them uses the Wine tests' prefixes, which may be in use meanwhile.
trap 'rm -f "$out"; tools/wine-prefix stop build/windows/bench-smoke-prefix || true' EXIT
failed=0

# Each bench, and a line its figures must contain.
benches=(
    "bench/bridge/run.sh|devhost / reference"
    "bench/inventory/run.sh|median ratio dump/reg"
    "bench/leftover/run.sh|ratio scan_leftovers/bare loop"
    "bench/quarantine/run.sh|ratio move/delete"
    "bench/size/run.sh|median ratio compute_size/du"
    "bench/msi/run.sh|median ratio folders/bare listing"
    "bench/page/render.bench.mjs|search keystroke"
    "bench/page/leftover-step.bench.mjs|single item tick"
)
for entry in "${benches[@]}"; do
    script=${entry%%|*} figure=${entry#*|}
    case "$script" in
    *.mjs) run=(node "$script") ;;
    *) run=(bash "$script") ;;
    esac
    if ! timeout 600 "${run[@]}" >"$out" 2>&1; then
        echo "FAILED: $script (exit status $?)"
        tail -30 "$out"
        failed=1
    elif ! grep -q "$figure" "$out"; then
        echo "FAILED: $script printed no \"$figure\" figure"
        tail -30 "$out"
        failed=1
    else
        echo "ran: $script"
    fi
done
exit $failed
