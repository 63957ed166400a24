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
# The folders of src/ in layers, lowest first: a folder includes only from its own layer's folder
# and those below it, so no arrow runs back up (a helper that a lower folder needs moves down).
layers=(core platform inventory force quarantine store system leftover uninstall startup maintenance packaged page bridge devhost shell)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
for dir in src/*/; do
    folder=$(basename "$dir")
    if [ -z "${rank[$folder]+set}" ]; then
        echo "src/$folder/ has no place in the layers of tools/check-structure.sh: add it there"
        status=1
        continue
    fi
    while IFS=: read -r file line included; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/' <<<"$included")
        [ -n "${rank[$target]+set}" ] || continue
        if ((rank[$target] > rank[$folder])); then
            echo "$file:$line: src/$folder/ includes from the higher src/$target/ (move what both need below $folder/):"
            echo "    $included"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$dir")
done
exit $status
