#!/usr/bin/env bash
# Runs one phase of a build or test run and records how long it took:
#   tools/timed.sh NAME COMMAND [ARG…]
# appends "NAME <seconds>s <ok|failed>" to $PIMBEL_PHASE_LOG (default build/phase-times.txt) and
# exits with the command's status. `tools/timed.sh --report` prints the recorded phases.
set -uo pipefail
log=${PIMBEL_PHASE_LOG:-build/phase-times.txt}
if [ "${1:-}" = "--report" ]; then
    [ -f "$log" ] && { echo "phases (wall-clock seconds):"; column -t "$log" 2>/dev/null || cat "$log"; }
    exit 0
fi
name=$1
shift
mkdir -p "$(dirname "$log")"
start=$(date +%s)
"$@"
status=$?
echo "$name $(($(date +%s) - start))s $([ $status -eq 0 ] && echo ok || echo failed)" >>"$log"
exit $status
