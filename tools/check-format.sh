#!/usr/bin/env bash
# Checks that the C++ and JavaScript sources match .clang-format. Exit status is the verdict; the
# files that differ are listed with the command that mends them.
set -uo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.js' '*.mjs' |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
# One run over every file; each difference is reported as "file:line:col: error: …".
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1 >/dev/null)
if [ -n "$report" ]; then
    echo "These files do not match .clang-format (mend with: clang-format -i FILE…):"
    grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /'
    exit 1
fi
