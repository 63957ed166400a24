#!/usr/bin/env bash
# Installed programs for the page's live tests against the real devhost, in a Wine prefix of their
# own: wine-programs.sh PREFIX seed | add | remove
#   seed    replaces every Uninstall key with a fixed set of programs and makes their folders
#   add     registers one more program, "刷新后出现的程序" (what F5 must pick up)
#   remove  takes it away again
#   names   prints the names the seeded programs are listed under, as a JSON array
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(realpath -m "$1")
drive="$prefix/drive_c"

hklm='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
hklm32='HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
hkcu='HKEY_CURRENT_USER\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
hkcu32='HKEY_CURRENT_USER\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall'

. tests/e2e/wine-reg.sh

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
    echo "usage: wine-programs.sh PREFIX seed|add|remove|names" >&2
    exit 2
    ;;
esac
