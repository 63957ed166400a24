#!/usr/bin/env bash
# Part of ./x's install step, after the Debian packages: installs the locked npm packages when they
# differ (playwright-core drives Debian's Chromium, nothing is downloaded by it; axe-core audits
# the page in the browser tests). The test scripts never call it, so no lane runs a package manager.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ -x /usr/bin/chromium ] || missing+=(chromium)
dpkg -s fonts-wqy-microhei >/dev/null 2>&1 || missing+=(fonts-wqy-microhei)
if ((${#missing[@]})); then
    echo "missing Debian packages: ${missing[*]} (./x setup installs them)" >&2
    exit 1
fi

# Every locked package must be installed at its locked version (playwright-core, axe-core).
stale=$(node -e '
const lock = require("./package-lock.json").packages;
const stale = Object.keys(lock).filter((k) => k.startsWith("node_modules/")).filter((k) => {
    try { return require(`./${k}/package.json`).version !== lock[k].version; } catch { return true; }
});
process.stdout.write(stale.join(" "));
')
if [ -n "$stale" ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
