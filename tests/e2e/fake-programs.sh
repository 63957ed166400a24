#!/bin/sh
# PIMBEL_EDIT_PROGRAMS for the fake back end: "add" or "remove" its extra program.
case "$1" in
add) : >"$PIMBEL_FAKE_EXTRA" ;;
remove) rm -f "$PIMBEL_FAKE_EXTRA" ;;
*) echo "usage: fake-programs.sh add|remove" >&2; exit 2 ;;
esac
