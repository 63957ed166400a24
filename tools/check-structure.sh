#!/usr/bin/env bash
# Structure rules of the sources that no compiler checks. Exit status is the verdict; each fault
# is printed with what to mend.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
# The page: no import cycle among ui/ modules, no view importing another view.
node tools/ui-imports.mjs ui || status=1

# The devhost serves the page without the window: it may use page/ and bridge/, never shell/.
devhost_shell=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\./)*shell/' src/devhost)
if [ -n "$devhost_shell" ]; then
    echo "src/devhost/ includes from shell/ (what both transports serve lives in src/page/):"
    echo "$devhost_shell"
    status=1
fi
exit $status
