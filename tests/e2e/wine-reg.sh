# Sourced by the Wine seed scripts: import_reg PREFIX NAME writes the .reg text on standard input
# as UTF-16 (what regedit reads) to C:\NAME in the prefix and imports it.
import_reg() {
    python3 -c 'import sys; open(sys.argv[1], "w", encoding="utf-16").write(sys.stdin.read().replace("\n", "\r\n"))' \
        "$1/drive_c/$2"
    tools/wine-run "$1" regedit /s "C:\\$2"
}
