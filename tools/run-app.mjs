// The window of `./x run`: the page from the back end's embedded files on its own origin, in
// Chromium's app mode, talking to the devhost under Wine through the same bridge the browser tests
// use. Without a display it runs headless: it loads the page, waits for the program list, saves a
// screenshot, prints its path and the number of programs listed, and ends (1 on a page error).
//   node tools/run-app.mjs PREFIX DEVHOST_WINDOWS_PATH

import {mkdir, mkdtemp, rm} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {chromium} from 'playwright-core';

import {CHROMIUM, launchBrowser, LIVE_ORIGIN, openLive, startBackend, watchPage, wireLive} from '../tests/e2e/harness.mjs';

const [prefix, devhost] = process.argv.slice(2);
const PAGE = `${LIVE_ORIGIN}index.html`;
const SHOT = resolve('build/run/pimbelclean.png');
const quote = (text) => `'${String(text).replaceAll("'", "'\\''")}'`;

const backend = startBackend(`tools/wine-run ${quote(prefix)} ${quote(devhost)}`);

async function headless() {
    const browser = await launchBrowser();
    try {
        const {page} = await openLive(browser.context, backend);
        const problems = watchPage(page);
        await page.goto(PAGE);
        await page.waitForFunction(() => document.querySelectorAll('#rows .row').length > 0 ||
                                              window.appDebug?.programs?.length === 0,
                                   null, {timeout : 120000});
        // Sizes and icons arrive in the background; give them a moment for the picture.
        await page.waitForTimeout(3000);
        await mkdir(resolve('build/run'), {recursive : true});
        await page.screenshot({path : SHOT});
        const count = await page.evaluate(() => window.appDebug.programs.length);
        console.log(`screenshot: ${SHOT}`);
        console.log(`programs listed: ${count}`);
        for (const problem of problems)
            console.error(problem);
        return problems.length ? 1 : 0;
    } finally {
        await browser.close();
    }
}

async function windowed() {
    const profile = await mkdtemp(join(tmpdir(), 'pimbel-run-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath : CHROMIUM,
        headless : false,
        viewport : null,
        locale : 'zh-CN',
        args : [
            `--app=${PAGE}`, '--window-size=1260,800', '--no-sandbox', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'
        ],
    });
    const closed = new Promise((done) => context.on('close', done));
    // The page's window buttons act on the browser window, as they act on the product's window.
    const windowState = async (page, change) => {
        const cdp = await context.newCDPSession(page);
        const {windowId, bounds} = await cdp.send('Browser.getWindowForTarget');
        const state = change(bounds.windowState);
        if (state)
            await cdp.send('Browser.setWindowBounds', {windowId, bounds : {windowState : state}});
        await cdp.detach();
    };
    let page = null;
    await wireLive(context, backend, {
        override : async (msg) => {
            if (!msg.window)
                return null;
            if (msg.window === 'close')
                setTimeout(() => context.close().catch(() => {}), 50);
            else if (msg.window === 'minimize')
                await windowState(page, () => 'minimized');
            else if (msg.window === 'toggleMaximize')
                await windowState(page, (now) => (now === 'maximized' ? 'normal' : 'maximized'));
            return {ok : true, result : null};
        },
    });
    // The app window opened before the page could be served: load it again now.
    page = context.pages()[0] ?? (await context.newPage());
    await page.goto(PAGE);
    console.log('澄岚 is running; close its window to end.');
    await closed;
    await rm(profile, {recursive : true, force : true});
    return 0;
}

let status = 1;
try {
    status = process.env.DISPLAY ? await windowed() : await headless();
} catch (err) {
    console.error(err?.message ?? String(err));
} finally {
    await backend.close();
}
process.exit(status);
