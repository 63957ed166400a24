#!/usr/bin/env bash
# Runs the page's unit and browser tests on what ./x's install step installed. Exit status is the
# verdict.
#   PIMBEL_DEVHOST=cmd  also runs the live-mode tests against that back end; without it they run
#                       against the built devhost under Wine on a seeded registry, or against the
#                       fake back end in tests/e2e/ while no devhost is built.
# Groups that share nothing (no prefix, no file) run side by side, each group's output kept apart
# and printed whole when all have ended.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d)
prefix=build/windows/live-prefix
views_prefix=build/windows/views-prefix
cleanup() {
    if [ -n "${started_wine:-}" ]; then
        tools/wine-prefix stop "$prefix" || true
        tools/wine-prefix stop "$views_prefix" || true
    fi
    rm -rf "$logs"
}
trap cleanup EXIT

# A run of tests that hangs fails after half an hour instead of stalling the whole run.
node_test() { timeout 1800 node --test "$@"; }

# The page in demo mode: every file serves the page and runs a browser of its own, so files run
# side by side, two at a time (more than two cores can serve leaves the tests' timeouts racing a
# loaded machine). The live files among them run too when PIMBEL_DEVHOST names one back end for
# all: then one file at a time.
demo() {
    local jobs=2
    [ -z "${PIMBEL_DEVHOST:-}" ] || jobs=1
    node_test --test-concurrency=$jobs tests/ui/ tests/e2e/
}

# The live-mode tests against the fake back end, until a devhost is built: the same files against
# the real back end leave it nothing to find. Each file starts back ends of its own, and only
# live.test.mjs lists the extra program (a file named for this run alone).
fake() {
    local extra status=0
    extra=$(mktemp -u)
    PIMBEL_FAKE_EXTRA="$extra" PIMBEL_EDIT_PROGRAMS="sh tests/e2e/fake-programs.sh" \
        PIMBEL_DEVHOST="node tests/e2e/fake-devhost.mjs" \
        node_test --test-concurrency=2 tests/e2e/live.test.mjs tests/e2e/live-flows.test.mjs || status=1
    rm -f "$extra"
    return $status
}

# The real back end: the devhost under Wine, on a registry seeded in a prefix of its own.
live_on_wine() {
    local status=0
    tools/wine-prefix start "$prefix"
    tests/e2e/wine-programs.sh "$prefix" seed
    PIMBEL_SEEDED_NAMES=$(tests/e2e/wine-programs.sh "$prefix" names) \
        PIMBEL_EDIT_PROGRAMS="tests/e2e/wine-programs.sh $prefix" \
        PIMBEL_DEVHOST="tools/wine-run $prefix $devhost" node_test tests/e2e/live.test.mjs || status=1
    PIMBEL_EDIT_PROGRAMS="tests/e2e/wine-programs.sh $prefix" \
        PIMBEL_DEVHOST="tools/wine-run $prefix $devhost" node_test tests/e2e/live-journey.test.mjs || status=1
    return $status
}

# The leftover, startup and settings views write files and keys: a sealed prefix of their own. The
# flow tests answer every command that changes something themselves and only read through the
# devhost, so they run there first, where they find what the views leave behind any run.
views_on_wine() {
    local status=0
    tools/wine-prefix start "$views_prefix" sealed
    PIMBEL_DEVHOST="tools/wine-run $views_prefix $devhost" node_test tests/e2e/live-flows.test.mjs || status=1
    PIMBEL_VIEWS_PREFIX=$(realpath "$views_prefix") \
        PIMBEL_DEVHOST="tools/wine-run $views_prefix $devhost" node_test tests/e2e/live-views.test.mjs || status=1
    return $status
}

groups=(demo)
devhost=build/windows/bin/PimbelClean-devhost.exe
if [ -z "${PIMBEL_DEVHOST:-}" ]; then
    if [ -f "$devhost" ]; then
        started_wine=1
        groups+=(live_on_wine views_on_wine)
    else
        echo "live tests against the devhost skipped, the fake back end stands in: $devhost is not built (./x build)" >&2
        groups+=(fake)
    fi
fi

# Each group's wall time ends its output: the page suite is as long as its longest group.
timed_group() {
    local start=$SECONDS status=0
    "$1" || status=$?
    echo "=== $1 took $((SECONDS - start)) s"
    return $status
}

pids=()
for group in "${groups[@]}"; do
    timed_group "$group" >"$logs/$group" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!groups[@]}"; do
    wait "${pids[$i]}" || status=1
done
for group in "${groups[@]}"; do
    echo "=== page tests: $group"
    cat "$logs/$group"
done
exit $status
