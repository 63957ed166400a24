#!/usr/bin/env bash
# Sets up what the page tests need (tools/browser-setup.sh) and runs the page's unit and browser
# tests. Exit status is the verdict.
#   PIMBEL_DEVHOST=cmd  also runs the live-mode tests against that back end; without it they run
#                       against the fake back end in tests/e2e/ and then against the built devhost
#                       under Wine on a seeded registry.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/browser-setup.sh

status=0
node --test tests/ui/ || status=1
node --test tests/e2e/ || status=1
if [ -z "${PIMBEL_DEVHOST:-}" ]; then
    extra=$(mktemp -u)
    PIMBEL_FAKE_EXTRA="$extra" PIMBEL_EDIT_PROGRAMS="sh tests/e2e/fake-programs.sh" \
        PIMBEL_DEVHOST="node tests/e2e/fake-devhost.mjs" node --test tests/e2e/live.test.mjs || status=1
    PIMBEL_DEVHOST="node tests/e2e/fake-devhost.mjs" node --test tests/e2e/live-flows.test.mjs || status=1
    rm -f "$extra"

    # The real back end: the devhost under Wine, on a registry seeded in a prefix of its own.
    devhost=build/windows/bin/PimbelClean-devhost.exe
    if [ -f "$devhost" ]; then
        prefix=build/windows/live-prefix
        views_prefix=build/windows/views-prefix
        trap 'tools/wine-prefix stop "$prefix"; tools/wine-prefix stop "$views_prefix"' EXIT
        tools/wine-prefix start "$prefix"
        tests/e2e/wine-programs.sh "$prefix" seed
        PIMBEL_SEEDED_NAMES=$(tests/e2e/wine-programs.sh "$prefix" names) \
            PIMBEL_EDIT_PROGRAMS="tests/e2e/wine-programs.sh $prefix" \
            PIMBEL_DEVHOST="tools/wine-run $prefix $devhost" node --test tests/e2e/live.test.mjs || status=1
        PIMBEL_DEVHOST="tools/wine-run $prefix $devhost" node --test tests/e2e/live-flows.test.mjs || status=1
        PIMBEL_EDIT_PROGRAMS="tests/e2e/wine-programs.sh $prefix" \
            PIMBEL_DEVHOST="tools/wine-run $prefix $devhost" node --test tests/e2e/live-journey.test.mjs || status=1
        # The leftover, startup and settings views write files and keys: a sealed prefix of their own.
        tools/wine-prefix start "$views_prefix" sealed
        PIMBEL_VIEWS_PREFIX=$(realpath "$views_prefix") \
            PIMBEL_DEVHOST="tools/wine-run $views_prefix $devhost" node --test tests/e2e/live-views.test.mjs || status=1
    else
        echo "live tests against the devhost skipped: $devhost is not built (./x build)" >&2
    fi
fi
exit $status
