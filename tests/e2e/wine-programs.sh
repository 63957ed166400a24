#!/usr/bin/env bash
# Installed programs for the page's live tests against the real devhost, in a Wine prefix of their
# own: wine-programs.sh PREFIX seed | add | remove
#   seed    replaces every Uninstall key with a fixed set of programs and makes their folders
#   add     registers one more program, "刷新后出现的程序" (what F5 must pick up)
#   remove  takes it away again
#   names   prints the names the seeded programs are listed under, as a JSON array
#   journey adds the programs of the uninstall journey: the real NSIS installer fixture
#           "PimbelFixture Leftovers" (its uninstaller leaves a folder under AppData, a key under
#           HKCU\Software and a shortcut behind); "Journey 工具", whose uninstaller (a batch file run
#           by cmd.exe) removes its folder and Uninstall key and exits with 3; "Batch 一" and
#           "Batch 三" with working uninstallers and "Batch 二" whose uninstaller is missing;
#           "Forced 工具" with no uninstaller and a program in its folder (forced.exe, started by
#           the test); sentinels of another vendor beside the leftovers
#   run-forced     runs forced.exe from the folder of "Forced 工具" until it is ended
#   journey-state  prints what of that exists now, as a JSON object
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(realpath -m "$1")
drive="$prefix/drive_c"

hklm='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
hklm32='HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
hkcu='HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
hkcu32='HKEY_CURRENT_USER\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'

. tests/e2e/wine-reg.sh

# The profile's Roaming folder (Wine names the profile after the Unix user).
journey_roaming() {
    local d
    for d in "$drive"/users/*/AppData/Roaming; do
        case "$d" in */users/Public/*) continue ;; esac
        echo "$d"
        return
    done
}

case "${2:-}" in
seed)
    rm -rf "$drive/LivePrograms"
    mkdir -p "$drive/LivePrograms/Alpha" "$drive/LivePrograms/Xss" "$drive/LivePrograms/Big"
    head -c 3145728 /dev/zero >"$drive/LivePrograms/Alpha/alpha.dat"
    cp resources/app.ico "$drive/LivePrograms/Alpha/alpha.ico"
    head -c 70000 /dev/zero >"$drive/LivePrograms/Xss/x.dat"
    # Sparse: counts 2 GiB without using the space.
    truncate -s 2G "$drive/LivePrograms/Big/suite.pak"
    import_reg "$prefix" live-programs.reg <<REG
Windows Registry Editor Version 5.00

[-$hklm]
[-$hklm32]
[-$hkcu]
[-$hkcu32]

[$hklm\\AlphaEditor]
"DisplayName"="Alpha 编辑器"
"Publisher"="Alpha Soft"
"DisplayVersion"="1.2.3"
"InstallDate"="20240315"
"InstallLocation"="C:\\\\LivePrograms\\\\Alpha"
"DisplayIcon"="C:\\\\LivePrograms\\\\Alpha\\\\alpha.ico,0"
"UninstallString"="\\"C:\\\\LivePrograms\\\\Alpha\\\\uninstall.exe\\" /S"

[$hklm32\\{B-2}]
"DisplayName"="Beta 播放器"
"UninstallString"="MsiExec.exe /X{B-2}"
"EstimatedSize"=dword:00000800

[$hkcu\\XssProbe]
"DisplayName"="<img src=x onerror=alert(1)>"
"Publisher"="\\"quoted\\" & <b>bold</b>"
"DisplayVersion"="<script>alert(2)</script>"
"InstallLocation"="C:\\\\LivePrograms\\\\Xss"

[$hkcu32\\Gamma]
"DisplayName"="Gamma"
"UninstallString"="C:\\\\Gone\\\\u.exe"

[$hklm\\BigSuite]
"DisplayName"="Big Suite 套件"
"Publisher"="Big Corp"
"InstallLocation"="C:\\\\LivePrograms\\\\Big"
"UninstallString"="C:\\\\LivePrograms\\\\Big\\\\uninst.exe"

[$hklm\\HiddenComponent]
"DisplayName"="Hidden Component"
"SystemComponent"=dword:00000001
"UninstallString"="C:\\\\Hidden\\\\u.exe"
REG
    ;;
add)
    import_reg "$prefix" live-programs.reg <<REG
Windows Registry Editor Version 5.00

[$hkcu\\RefreshProbe]
"DisplayName"="刷新后出现的程序"
"UninstallString"="C:\\\\Refresh\\\\u.exe"
REG
    ;;
journey)
    # The profile's links into the host's home become real folders, so no scan or cleaning of
    # the profile can reach the host.
    for link in "$drive"/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
        if [ -L "$link" ]; then
            rm "$link"
            mkdir -p "$link"
        fi
    done
    roaming=$(journey_roaming)
    rm -rf "$drive/LivePrograms/Journey" "$drive/LiveUninstallers" "$roaming/JourneyTool" "$roaming/OtherVendor"
    mkdir -p "$drive/LivePrograms/Journey" "$drive/LiveUninstallers" "$roaming/JourneyTool" "$roaming/OtherVendor"
    echo data >"$drive/LivePrograms/Journey/journey.dat"
    echo settings >"$roaming/JourneyTool/settings.ini"
    echo keep >"$roaming/OtherVendor/keep.txt"
    printf '@echo off\r\nrd /s /q C:\\LivePrograms\\Journey\r\nreg delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\JourneyTool" /f >nul\r\nexit 3\r\n' \
        >"$drive/LiveUninstallers/journey.cmd"
    printf '@echo off\r\nreg delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BatchOne" /f >nul\r\nexit 0\r\n' \
        >"$drive/LiveUninstallers/b1.cmd"
    printf '@echo off\r\necho ran>C:\\LiveUninstallers\\b3.ran\r\nexit 0\r\n' >"$drive/LiveUninstallers/b3.cmd"
    # The real installer, built when missing, installed silently; and a program that keeps running.
    installers=build/windows/fixtures/installers
    tests/fixtures/installers/fixtures.sh install "$prefix" "$installers" leftovers
    rm -rf "$drive/LivePrograms/Forced"
    mkdir -p "$drive/LivePrograms/Forced"
    cp "$installers/farewell.exe" "$drive/LivePrograms/Forced/forced.exe"
    import_reg "$prefix" live-journey.reg <<REG
Windows Registry Editor Version 5.00

[$hkcu\\JourneyTool]
"DisplayName"="Journey 工具"
"Publisher"="Journey Soft"
"DisplayVersion"="3.1"
"InstallLocation"="C:\\\\LivePrograms\\\\Journey"
"UninstallString"="C:\\\\windows\\\\system32\\\\cmd.exe /c C:\\\\LiveUninstallers\\\\journey.cmd"

[HKEY_CURRENT_USER\\Software\\JourneyTool]
"Setting"="1"

[HKEY_CURRENT_USER\\Software\\OtherVendor]
"Keep"="1"

[$hkcu\\ForcedTool]
"DisplayName"="Forced 工具"
"InstallLocation"="C:\\\\LivePrograms\\\\Forced"
"UninstallString"="\\"C:\\\\LivePrograms\\\\Forced\\\\gone\\\\uninst.exe\\""

[$hkcu\\BatchOne]
"InstallDate"="20240103"
"DisplayName"="Batch 一"
"UninstallString"="C:\\\\windows\\\\system32\\\\cmd.exe /c C:\\\\LiveUninstallers\\\\b1.cmd"

[$hkcu\\BatchTwo]
"InstallDate"="20240102"
"DisplayName"="Batch 二"
"UninstallString"="\\"C:\\\\LivePrograms\\\\Missing\\\\un.exe\\" /S"

[$hkcu\\BatchThree]
"InstallDate"="20240101"
"DisplayName"="Batch 三"
"UninstallString"="C:\\\\windows\\\\system32\\\\cmd.exe /c C:\\\\LiveUninstallers\\\\b3.cmd"
REG
    ;;
run-forced)
    # Runs until it is ended (or for a minute): the program the forced removal must end.
    exec tools/wine-run "$prefix" 'C:\LivePrograms\Forced\forced.exe'
    ;;
journey-state)
    roaming=$(journey_roaming)
    has_key() { tools/wine-run "$prefix" reg query "$1" >/dev/null 2>&1 && echo true || echo false; }
    has() { [ -e "$1" ] && echo true || echo false; }
    fixture='PimbelFixture Leftovers'
    printf '{"fixtureDir":%s,"fixtureEntry":%s,"fixtureAppData":%s,"fixtureKey":%s,"forcedDir":%s,"forcedKey":%s,' \
        "$(has "$drive/Program Files/$fixture")" \
        "$(has_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PimbelFixtureLeftovers')" \
        "$(has "$roaming/$fixture")" "$(has_key "HKCU\\Software\\$fixture")" \
        "$(has "$drive/LivePrograms/Forced")" \
        "$(has_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ForcedTool')"
    printf '"programDir":%s,"uninstallKey":%s,"appData":%s,"softwareKey":%s,"otherFile":%s,"otherKey":%s,"thirdRan":%s,"batchOneKey":%s}\n' \
        "$(has "$drive/LivePrograms/Journey")" \
        "$(has_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\JourneyTool')" \
        "$(has "$roaming/JourneyTool")" "$(has_key 'HKCU\Software\JourneyTool')" \
        "$(has "$roaming/OtherVendor/keep.txt")" "$(has_key 'HKCU\Software\OtherVendor')" \
        "$(has "$drive/LiveUninstallers/b3.ran")" \
        "$(has_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\BatchOne')"
    ;;
names)
    # The system component is not listed.
    echo '["Alpha 编辑器","Beta 播放器","<img src=x onerror=alert(1)>","Gamma","Big Suite 套件"]'
    ;;
remove)
    import_reg "$prefix" live-programs.reg <<REG
Windows Registry Editor Version 5.00

[-$hkcu\\RefreshProbe]
REG
    ;;
*)
    echo "usage: wine-programs.sh PREFIX seed|add|remove|names|journey|run-forced|journey-state" >&2
    exit 2
    ;;
esac
