#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time, starting
# from the seeds in tests/fuzz/seeds. Any crash, leak, sanitizer report or broken invariant fails.
#   PIMBEL_FUZZ_BUILD=DIR  takes the targets from that build folder when it was configured with them
#                          (the host build: unoptimised, enough for ./x test's short search); the long
#                          search builds optimised targets of its own in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
seconds=${PIMBEL_FUZZ_SECONDS:-30}
if [ -n "${PIMBEL_FUZZ_BUILD:-}" ] && grep -qx "PIMBEL_FUZZ:BOOL=ON" "$PIMBEL_FUZZ_BUILD/CMakeCache.txt" 2>/dev/null; then
    build=$PIMBEL_FUZZ_BUILD
fi

folders="core;force;leftover;inventory;startup"
# Configured again when the folder list changed since the build folder was made.
if [ "$build" = build/fuzz ] && { [ ! -f "$build/build.ninja" ] ||
    ! grep -qx "PIMBEL_PORTABLE_FOLDERS:STRING=$folders" "$build/CMakeCache.txt"; }; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPIMBEL_SANITIZE="address;undefined;fuzzer-no-link" -DPIMBEL_FUZZ=ON \
        -DPIMBEL_PORTABLE_FOLDERS="$folders" >/dev/null
fi
cmake --build "$build" -j 2 --target fuzz_targets

failed=0
for seeds in tests/fuzz/seeds/*/; do
    name=$(basename "$seeds")
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"
    echo "fuzzing $name for ${seconds}s"
    if ! "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$seeds" >"$build/$name.log" 2>&1; then
        echo "FAILED: $name (log: $build/$name.log, inputs: $artifacts)"
        tail -40 "$build/$name.log"
        failed=1
    else
        grep -E '^stat::number_of_executed_units' "$build/$name.log" || true
    fi
done
exit $failed
