#!/usr/bin/env bash
# Runs one phase of a build or test run and records how long it took:
#   tools/timed.sh NAME COMMAND [ARG…]
# appends "NAME <seconds>s <ok|failed>" to $PIMBEL_PHASE_LOG (default build/phase-times.txt) and
# exits with the command's status. With PIMBEL_RUN_START (seconds since the epoch) set, the line also
# says when the phase started, "from +<seconds>s": phases of parallel lanes overlap.
# `tools/timed.sh --report` prints the recorded phases.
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
line="$name $(($(date +%s) - start))s $([ $status -eq 0 ] && echo ok || echo failed)"
[ -z "${PIMBEL_RUN_START:-}" ] || line="$line from +$((start - PIMBEL_RUN_START))s"
echo "$line" >>"$log"
exit $status
