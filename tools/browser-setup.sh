#!/usr/bin/env bash
# What the page needs in a browser here: Debian's Chromium and CJK fonts, Node with npm, and the
# locked npm packages (playwright-core drives that Chromium; nothing is downloaded by it).
#   tools/browser-setup.sh            checks, and says what is missing (the tests call this)
#   tools/browser-setup.sh --install  installs the locked npm packages when they differ; called by
#                                     ./x's install step after the Debian packages are in place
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
    if [ "${1:-}" != --install ]; then
        echo "npm packages are not installed as locked (./x setup installs them)" >&2
        exit 1
    fi
    npm ci --no-audit --no-fund --loglevel=error
fi
