#!/usr/bin/env bash
# The main window on a real (virtual) X display: full start size centred on a 1600 x 1000 screen,
# minimum size, and a screenshot of the bare window in build/windows/window.png for review.
# The Wine tests of ctest share a desktop that Wine made without a display (1024 x 768, too small
# for the start size), so this one restarts the prefix's server with the display first.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=build/windows/wineprefix
shot=$(pwd)/build/windows/window.png

if [ "${1:-}" = --on-display ]; then
    trap 'tools/wine-prefix stop "$prefix"' EXIT
    tools/wine-prefix start "$prefix"
    PIMBEL_EXPECT_FULL_SIZE=1 PIMBEL_WINDOW_SHOT="$shot" \
        tools/wine-run "$prefix" build/windows/bin/win_tests.exe \
        --gtest_filter='WebViewHostTest.OpensCentredAtItsSizeAndKeepsItsMinimum'
    exit
fi

tools/wine-prefix stop "$prefix"
rm -f "$shot"
tools/with-display "$0" --on-display
test -s "$shot" || { echo "no screenshot was taken" >&2; exit 1; }
echo "window screenshot: $shot"
