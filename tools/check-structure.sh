#!/usr/bin/env bash
# Structure rules of the sources that no compiler checks. Exit status is the verdict; each fault
# is printed with what to mend.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
# The page: no import cycle among ui/ modules, no view importing another view.
node tools/ui-imports.mjs ui || status=1
exit $status
