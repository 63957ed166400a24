#!/usr/bin/env bash
# What `./x run` does on a development machine, on the seeded playground prefix
# (tools/playground.sh):
#   ./x run                  the page in a Chromium window against the back end under Wine, or,
#                            without a display, headless: a screenshot and the number of programs
#   ./x run --reset          the same on a freshly seeded playground
#   ./x run --dump-programs  the real PimbelClean.exe prints the installed programs as JSON
# `tools/run-app.sh --check-arguments ARG…` only checks the arguments (./x does, before it builds).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m build/windows/playground)

usage() {
    echo "usage: ./x run [--reset] | ./x run --dump-programs" >&2
    exit 2
}
check_only=0
if [ "${1:-}" = --check-arguments ]; then
    check_only=1
    shift
fi
reset=()
dump=0
for arg in "$@"; do
    case "$arg" in
    --reset) reset=(--reset) ;;
    --dump-programs) dump=1 ;;
    *) usage ;;
    esac
done
((dump == 0 || ${#reset[@]} == 0)) || usage
((check_only == 0)) || exit 0

tools/playground.sh "$prefix" "${reset[@]}"
# The prefix reaches no host folder: the programs run from its own C: drive.
mkdir -p "$prefix/drive_c/PimbelClean"
cp build/windows/bin/PimbelClean.exe build/windows/bin/PimbelClean-devhost.exe "$prefix/drive_c/PimbelClean/"
if ((dump)); then
    cd "$prefix/drive_c"
    exec "$OLDPWD/tools/wine-run" "$prefix" 'C:\PimbelClean\PimbelClean.exe' --dump-programs
fi
exec node tools/run-app.mjs "$prefix" 'C:\PimbelClean\PimbelClean-devhost.exe'
