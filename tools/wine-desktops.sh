# Sourced by tools/wine-prefix and tools/wine-run (POSIX sh). Wine's desktop process (explorer.exe)
# of a prefix serves the display of the program that started it, and ends a few seconds after the
# prefix's last program.
# wine_desktops PREFIX: one line "display=<DISPLAY>" for each desktop process of PREFIX still alive.
wine_desktops() {
    for pid in $(pgrep -x explorer.exe); do
        [ "$(cut -d' ' -f3 /proc/"$pid"/stat 2>/dev/null)" = Z ] && continue
        env=$(tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null) || continue
        printf '%s\n' "$env" | grep -qx "WINEPREFIX=$1" || continue
        printf 'display=%s\n' "$(printf '%s\n' "$env" | sed -n 's/^DISPLAY=//p')"
    done
}
