#!/usr/bin/env bash
# Sets up what the page tests need (Debian's Chromium and CJK fonts, the locked npm packages) and
# runs the page's unit and browser tests. Exit status is the verdict.
#   PIMBEL_DEVHOST=cmd  also runs the live-mode tests against that back end; without it they run
#                       against the fake back end in tests/e2e/ and then against the built devhost
#                       under Wine on a seeded registry.
set -euo pipefail
cd "$(dirname "$0")/.."

need_apt=()
command -v node >/dev/null 2>&1 || need_apt+=(nodejs)
command -v npm >/dev/null 2>&1 || need_apt+=(npm)
[ -x /usr/bin/chromium ] || need_apt+=(chromium)
dpkg -s fonts-wqy-microhei >/dev/null 2>&1 || need_apt+=(fonts-wqy-microhei)
if [ ${#need_apt[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    # A fresh machine's package lists may be empty; refresh them once when a package is unknown.
    for p in "${need_apt[@]}"; do
        if ! apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
            $SUDO apt-get update -qq
            break
        fi
    done
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi

locked=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "try { require('./node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$locked" != "$installed" ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi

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
