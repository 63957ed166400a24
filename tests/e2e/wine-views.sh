#!/usr/bin/env bash
# What the live tests of the leftover, startup and settings views find in a sealed Wine prefix of
# their own (tools/wine-prefix start PREFIX sealed): wine-views.sh PREFIX seed | forget | has-key KEY | has-value KEY NAME | user-dir
#   seed       two installed programs with their folders and vendor keys, a dead desktop shortcut,
#              two Run values and a Startup-folder shortcut, sentinel folder and key, no settings or history
#   forget     removes the two programs' Uninstall keys, as their uninstallers would
#   fake-powershell EXE  installs EXE as PowerShell; its runs print standard input (set
#              PIMBEL_FAKE_POWERSHELL='C:\fake-powershell' for the back end)
#   has-key    exit status 0 when the registry key exists
#   has-value  exit status 0 when the key holds the named value
#   user-dir   prints the Unix path of the prefix user's profile
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(realpath -m "$1")
drive="$prefix/drive_c"
# The sealed prefix has real profile folders; refuse a prefix whose Desktop still leads into the host.
user_dir=$(find "$drive/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
if [ -z "$user_dir" ] || [ -L "$user_dir/Desktop" ]; then
    echo "wine-views.sh: $prefix is not a sealed Wine prefix" >&2
    exit 2
fi

uninstall='HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
run='HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
approved='HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

. tests/e2e/wine-reg.sh

# A Shell Link file whose LinkInfo names an ASCII local path: write_lnk FILE TARGET
write_lnk() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
target = sys.argv[2].encode('ascii') + b'\0'
head = 0x1C
info = bytearray(head)
struct.pack_into('<IIII', info, 4, head, 1, 0, head)        # header size, VolumeIDAndLocalBasePath
info += target
struct.pack_into('<I', info, 24, len(info))                 # common path suffix offset
info += b'\0'
struct.pack_into('<I', info, 0, len(info))
link = bytearray(76)
struct.pack_into('<I', link, 0, 0x4C)
struct.pack_into('<I', link, 20, 0x2)                       # HasLinkInfo
open(sys.argv[1], 'wb').write(bytes(link + info))
PY
}

case "${2:-}" in
seed)
    rm -rf "$drive/Program Files/LumenNotes" "$drive/Program Files/OrbitPlayer" "$drive/Program Files/KeepMe"
    mkdir -p "$drive/Program Files/LumenNotes/data" "$drive/Program Files/OrbitPlayer" "$drive/Program Files/KeepMe"
    head -c 300000 /dev/zero >"$drive/Program Files/LumenNotes/notes.db"
    echo lumen >"$drive/Program Files/LumenNotes/data/a.txt"
    head -c 120000 /dev/zero >"$drive/Program Files/OrbitPlayer/cache.bin"
    echo keep >"$drive/Program Files/KeepMe/keep.txt"
    echo helper >"$drive/Program Files/KeepMe/helper.exe"
    rm -rf "$user_dir/AppData/Roaming/PimbelUninstaller"
    mkdir -p "$user_dir/Desktop" "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"
    rm -f "$user_dir/Desktop/"*.lnk "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/"*.lnk
    write_lnk "$user_dir/Desktop/Orbit Player.lnk" 'C:\GoneForGood\orbit.exe'
    write_lnk "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/Keep Helper.lnk" \
        'C:\Program Files\KeepMe\helper.exe'
    import_reg "$prefix" live-views.reg <<REG
Windows Registry Editor Version 5.00

[-$uninstall]
[-$run]
[-$approved]
[-HKEY_CURRENT_USER\\Software\\Lumen Works]
[-HKEY_CURRENT_USER\\Software\\Orbit Media]

[$uninstall\\LumenNotes]
"DisplayName"="Lumen Notes"
"Publisher"="Lumen Works"
"InstallLocation"="C:\\\\Program Files\\\\LumenNotes"
"UninstallString"="\\"C:\\\\Program Files\\\\LumenNotes\\\\uninstall.exe\\""

[$uninstall\\OrbitPlayer]
"DisplayName"="Orbit Player"
"Publisher"="Orbit Media"
"InstallLocation"="C:\\\\Program Files\\\\OrbitPlayer"
"UninstallString"="\\"C:\\\\Program Files\\\\OrbitPlayer\\\\uninstall.exe\\""

[HKEY_CURRENT_USER\\Software\\Lumen Works\\Lumen Notes]
"Theme"="dark"

[HKEY_CURRENT_USER\\Software\\Orbit Media\\Orbit Player]
"Volume"=dword:00000050

[HKEY_CURRENT_USER\\Software\\Keep Corp\\Keep App]
"Sentinel"="1"

[$run]
"LumenSync"="\\"C:\\\\Program Files\\\\LumenNotes\\\\sync.exe\\" /min"
"OrbitTray"="C:\\\\Program Files\\\\OrbitPlayer\\\\tray.exe"
REG
    ;;
forget)
    # What an uninstaller removes: the programs' Uninstall keys; their folders and vendor keys stay.
    import_reg "$prefix" live-views.reg <<REG
Windows Registry Editor Version 5.00

[-$uninstall\\LumenNotes]
[-$uninstall\\OrbitPlayer]
REG
    ;;
fake-powershell)
    # The test suite's PowerShell in place of Wine's, printing what C:\fake-powershell\stdout.bin holds.
    mkdir -p "$drive/windows/system32/WindowsPowerShell/v1.0" "$drive/fake-powershell"
    cp "$3" "$drive/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
    cat >"$drive/fake-powershell/stdout.bin"
    : >"$drive/fake-powershell/stderr.bin"
    echo 0 >"$drive/fake-powershell/exit.txt"
    ;;
has-key)
    tools/wine-run "$prefix" reg query "$3" >/dev/null 2>&1
    ;;
has-value)
    tools/wine-run "$prefix" reg query "$3" /v "$4" >/dev/null 2>&1
    ;;
user-dir)
    echo "$user_dir"
    ;;
*)
    echo "usage: wine-views.sh PREFIX seed|forget|fake-powershell EXE|has-key KEY|has-value KEY NAME|user-dir" >&2
    exit 2
    ;;
esac
