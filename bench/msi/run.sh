#!/usr/bin/env bash
# Times the install folders of Windows Installer products of 30 components each (30 products by
# default, 300 on request), as the listing computes them, against the bare component listing of the
# same machine, in the same run, and prints the median ratio (target <= 2). One real package built with wixl is installed with msiexec; its
# registrations, as Windows Installer wrote them, are cloned for the other products under new codes.
# Usage: bench/msi/run.sh [rounds] [products]   (after ./x build)
# PIMBEL_BENCH_SMOKE=1: one round over 3 products, in a prefix of its own (tests/bench_smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-7}
products=${2:-30}
if [ -n "${PIMBEL_BENCH_SMOKE:-}" ]; then
    rounds=${1:-1} products=3
fi
# One prefix per product count: the registrations of a larger run would stay in a smaller one.
prefix=$(realpath -m "build/windows/bench-msi-$products-prefix")
[ -f build/windows/build.ninja ] || ./x build
cmake --build build/windows -j2 --target msi_bench
tools/wine-prefix start "$prefix"
trap 'tools/wine-prefix stop "$prefix"' EXIT
run() { tools/wine-run "$prefix" "$@"; }
work="$prefix/drive_c/bench-msi"

if [ ! -f "$prefix/drive_c/.bench-msi-complete" ]; then
    rm -rf "$work" && mkdir -p "$work"
    # The template: product 0, 30 components of one file each in its own folder.
    python3 - "$work" <<'PY'
import sys, uuid
work = sys.argv[1]
def code(name):
    return "{" + str(uuid.uuid5(uuid.NAMESPACE_URL, "pimbel-bench-msi/" + name)).upper() + "}"
components = "".join(
    f'<Component Id="C{c}" Guid="{code(f"0/component/{c}")}" Win64="yes">'
    f'<File Id="F{c}" Name="f{c:02d}.txt" Source="payload.txt" KeyPath="yes"/></Component>'
    for c in range(30))
refs = "".join(f'<ComponentRef Id="C{c}"/>' for c in range(30))
with open(f"{work}/template.wxs", "w") as out:
    out.write(f'''<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{code("0/product")}" Name="Bench MSI 0000" Language="1033" Version="1.0.0"
           Manufacturer="Bench Vendor" UpgradeCode="{code("0/upgrade")}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="bench.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFiles64Folder">
      <Directory Id="INSTALLDIR" Name="Bench MSI 0000">{components}</Directory>
    </Directory></Directory>
    <Feature Id="Complete" Level="1">{refs}</Feature>
  </Product>
</Wix>
''')
with open(f"{work}/payload.txt", "w") as out:
    out.write("bench\n")
PY
    (cd "$work" && wixl -a x64 -o template.msi template.wxs)
    run msiexec /i 'C:\bench-msi\template.msi' /qn
    installer='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData'
    classes='HKEY_LOCAL_MACHINE\Software\Classes\Installer'
    run regedit /e 'C:\bench-msi\userdata.reg' "$installer"
    run regedit /e 'C:\bench-msi\classes.reg' "$classes"
    # Clone the template's registrations and files under new codes and names.
    python3 - "$prefix/drive_c" "$work" "$products" <<'PY'
import os, sys, uuid
c, work, products = sys.argv[1], sys.argv[2], int(sys.argv[3])
def code(name):
    return "{" + str(uuid.uuid5(uuid.NAMESPACE_URL, "pimbel-bench-msi/" + name)).upper() + "}"
def squash(braced):
    h = braced.strip("{}").replace("-", "")
    return h[0:8][::-1] + h[8:12][::-1] + h[12:16][::-1] + "".join(h[i:i + 2][::-1] for i in range(16, 32, 2))
template = "".join(open(f"{work}/{name}.reg", encoding="utf-16").read().split("\n", 1)[1]
                   for name in ("userdata", "classes"))
names = [("0/product", True), ("0/upgrade", True)] + [(f"0/component/{k}", False) for k in range(30)]
out = ["Windows Registry Editor Version 5.00", ""]
for n in range(1, products):
    text = template.replace("Bench MSI 0000", f"Bench MSI {n:04d}")
    for name, braced in names:
        new = name.replace("0/", f"{n}/", 1)
        text = text.replace(squash(code(name)), squash(code(new)))
        if braced:
            text = text.replace(code(name), code(new))
    out.append(text)
    folder = os.path.join(c, "Program Files", f"Bench MSI {n:04d}")
    os.makedirs(folder, exist_ok=True)
    for k in range(30):
        with open(os.path.join(folder, f"f{k:02d}.txt"), "w") as f:
            f.write("bench\n")
with open(f"{work}/clones.reg", "w", encoding="utf-16") as f:
    f.write("\r\n".join(out).replace("\r\n", "\n").replace("\n", "\r\n"))
PY
    run regedit /s 'C:\bench-msi\clones.reg'
    touch "$prefix/drive_c/.bench-msi-complete"
fi

out=$(run build/windows/bin/msi_bench.exe "$rounds")
python3 - "$out" "$products" <<'PY'
import statistics, sys
lines = dict(l.split(" ", 1) for l in sys.argv[1].splitlines() if " " in l)
found = lines["products"].split()
print(f"products: {found[0]} ({sys.argv[2]} seeded), with a folder: {found[1]}, installed components: {found[3]}")
folders = [float(x) for x in lines["folders"].split()]
bare = [float(x) for x in lines["bare"].split()]
print(f"install folders ms: {[round(t) for t in folders]} median {statistics.median(folders):.0f}")
print(f"bare component listing ms: {[round(t) for t in bare]} median {statistics.median(bare):.0f}")
ratio = statistics.median(f / b for f, b in zip(folders, bare))
print(f"median ratio folders/bare listing: {ratio:.2f} (target <= 2)")
PY
