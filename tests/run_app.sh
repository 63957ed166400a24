#!/usr/bin/env bash
# `./x run` as a newcomer runs it on a machine without a display: it must seed the playground, show
# the page against the real back end, list exactly the sample programs, save a screenshot and end
# with 0 and no page error; `./x run --dump-programs` prints the same programs.
set -uo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp)
# `./x run` leaves the playground's wineserver up for the next run; a test run leaves nothing behind.
trap 'rm -f "$out"; tools/wine-prefix stop build/windows/playground' EXIT
fail() {
    echo "FAILED: ./x run: $*"
    cat "$out"
    exit 1
}

rm -f build/run/pimbelclean.png
# The build inside `./x run` is not a phase of the enclosing run.
export PIMBEL_PHASE_LOG=/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY timeout 900 ./x run >"$out" 2>&1 || fail "exit status $?"
grep -q '^screenshot: .*build/run/pimbelclean.png$' "$out" || fail "no screenshot line"
[ -s build/run/pimbelclean.png ] || fail "no screenshot written"
expected=$(tools/playground.sh build/windows/playground --names | wc -l)
grep -qx "programs listed: $expected" "$out" || fail "expected $expected programs"
grep -qE '^(pageerror|console|dialog|list_programs):' "$out" && fail "page errors"
while read -r name; do
    grep -qx "listed: $name" "$out" || fail "the page does not list $name"
done < <(tools/playground.sh build/windows/playground --names)

timeout 300 ./x run --dump-programs >"$out" 2>&1 || fail "--dump-programs: exit status $?"
while read -r name; do
    grep -q "\"name\": \"$name\"" "$out" || fail "--dump-programs lacks $name"
done < <(tools/playground.sh build/windows/playground --names)
echo "./x run: the page listed $expected programs; --dump-programs printed them"
