#!/usr/bin/env bash
# The development prefix as a playground: sample programs that behave like real ones, so that
# `./x run` shows a working product. Seeded once; `playground.sh PREFIX --reset` starts afresh.
#
#   playground.sh PREFIX [--reset]   seeds PREFIX (a sealed Wine prefix: only C: reaches files)
#   playground.sh PREFIX --names     prints the seeded programs' display names, one a line
#
# What it holds:
#   - three real NSIS programs (tests/fixtures/installers): "PimbelFixture Pause" (its uninstaller
#     works for 3 s), "PimbelFixture Leftovers" (its uninstaller leaves a folder under AppData, a key
#     under HKCU\Software and a dead Start-menu shortcut) and "PimbelFixture Farewell" (its
#     uninstaller opens a farewell program and exits);
#   - "Pimbel Orphan", installed in C:\Program Files\Pimbel Orphan with an icon-bearing executable,
#     whose uninstaller is missing: the case for the forced removal;
#   - "Pimbel MSI Sample", a Windows Installer package built with wixl (tests/fixtures/msi) and
#     installed with msiexec: its entry names no folder, as such entries do, and is removed through
#     msiexec;
#   - a startup entry (HKCU Run) for the Leftovers program.
# Nothing outside the prefix is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "$1")
action=${2:-}
marker="$prefix/.pimbel-playground"
names=("PimbelFixture Farewell" "PimbelFixture Leftovers" "PimbelFixture Pause" "Pimbel Orphan" "Pimbel MSI Sample")

if [ "$action" = --names ]; then
    printf '%s\n' "${names[@]}"
    exit 0
fi
if [ "$action" = --reset ]; then
    tools/wine-prefix stop "$prefix"
    rm -rf "$prefix"
fi
if [ -f "$marker" ]; then
    tools/wine-prefix start "$prefix" sealed
    exit 0
fi

rm -rf "$prefix"
tools/wine-prefix start "$prefix" sealed
# Programs start in the prefix's C: drive: the checkout is no folder a sealed prefix can reach.
wine_c() { (cd "$prefix/drive_c" && "$OLDPWD/tools/wine-run" "$prefix" "$@"); }
# The installers the Windows build made (./x run builds first).
out=build/windows/fixtures/installers
[ -f "$out/farewell-setup.exe" ] || tests/fixtures/installers/fixtures.sh build "$out"
# A sealed prefix reaches no host folder: the installers run from its own C: drive.
setup="$prefix/drive_c/PimbelSetup"
mkdir -p "$setup"
for name in pause leftovers farewell; do
    cp "$out/$name-setup.exe" "$setup/"
    wine_c "C:\\PimbelSetup\\$name-setup.exe" /S </dev/null
done
[ -f "$out/msi/sample.msi" ] || tests/fixtures/msi/build.sh "$out/msi" "$out/app.exe"
cp "$out/msi/sample.msi" "$setup/"
wine_c 'C:\windows\system32\msiexec.exe' /i 'C:\PimbelSetup\sample.msi' /qn </dev/null
rm -rf "$setup"

reg() { wine_c reg "$@" >/dev/null; }
orphan='C:\Program Files\Pimbel Orphan'
mkdir -p "$prefix/drive_c/Program Files/Pimbel Orphan"
cp "$out/app.exe" "$prefix/drive_c/Program Files/Pimbel Orphan/orphan.exe"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PimbelOrphan'
reg add "$key" /v DisplayName /t REG_SZ /d "Pimbel Orphan" /f
reg add "$key" /v Publisher /t REG_SZ /d "Pimbel Samples" /f
reg add "$key" /v DisplayVersion /t REG_SZ /d "1.4.2" /f
reg add "$key" /v InstallLocation /t REG_SZ /d "$orphan" /f
reg add "$key" /v DisplayIcon /t REG_SZ /d "$orphan\\orphan.exe" /f
reg add "$key" /v UninstallString /t REG_SZ /d "\"$orphan\\uninstall.exe\"" /f

# Starts with Windows: the Leftovers program's own executable.
reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "PimbelFixture Leftovers" /t REG_SZ \
    /d '"C:\Program Files\PimbelFixture Leftovers\app.exe" --background' /f
touch "$marker"
