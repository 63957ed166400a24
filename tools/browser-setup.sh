#!/usr/bin/env bash
# Part of ./x's install step, after the Debian packages: installs the locked npm packages when they
# differ (playwright-core drives Debian's Chromium; nothing is downloaded by it). The test scripts
# never call it, so no lane runs a package manager.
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

locked=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "try { require('./node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$locked" != "$installed" ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
