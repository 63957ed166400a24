// The window of `./x run`: the page from the back end's embedded files on its own origin, in
// Chromium's app mode, talking to the devhost under Wine through the same bridge the browser tests
// use. Without a display it runs headless: it loads the page, waits for the program list, saves a
// screenshot, prints its path and the number of programs listed, and ends (1 on a page error).
//   node tools/run-app.mjs PREFIX DEVHOST_WINDOWS_PATH

import {mkdir, mkdtemp, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {chromium} from 'playwright-core';

import {
    CHROMIUM,
    launchBrowser,
    LIVE_ORIGIN,
    openLive,
    rowNames,
    startBackend,
    watchPage,
    wireLive
} from '../tests/e2e/harness.mjs';

const [prefix, devhost] = process.argv.slice(2);
const PAGE = `${LIVE_ORIGIN}index.html`;
const SHOT = resolve('build/run/pimbelclean.png');
const quote = (text) => `'${String(text).replaceAll("'", "'\\''")}'`;

// It starts in the prefix's C: drive: the checkout is no folder a sealed prefix can reach.
const backend = startBackend(`cd ${quote(join(resolve(prefix), 'drive_c'))} && ${
    quote(resolve('tools/wine-run'))} ${quote(resolve(prefix))} ${quote(devhost)}`);

async function headless() {
    const browser = await launchBrowser();
    try {
        const {page, sent} = await openLive(browser.context, backend);
        const problems = watchPage(page);
        await page.goto(PAGE);
        // The list has loaded once the back end has answered list_programs and the page shows as
        // many programs in its "all" count as that answer held.
        const answered = () => sent.find((r) => r.msg.cmd === 'list_programs' && r.answer);
        for (const until = Date.now() + 120000; !answered();) {
            if (Date.now() > until)
                throw new Error('list_programs was not answered within 2 minutes');
            await new Promise((done) => setTimeout(done, 200));
        }
        const {answer} = answered();
        if (!answer.ok)
            problems.push(`list_programs: ${answer.error}`);
        const expected = answer.ok ? answer.result.length : 0;
        await page.waitForFunction((n) => document.getElementById('cntAll').textContent === String(n),
                                   expected, {timeout : 10000});
        // Sizes and icons arrive in the background: the picture waits for them a while.
        const pending = () =>
            sent.some((r) => !r.answer && [ 'compute_size', 'get_program_icon' ].includes(r.msg.cmd));
        for (const until = Date.now() + 30000; Date.now() < until;) {
            await page.waitForTimeout(1000);
            if (!pending())
                break;
        }
        await page.waitForTimeout(500);
        await mkdir(resolve('build/run'), {recursive : true});
        await page.screenshot({path : SHOT});
        const count = Number(await page.textContent('#cntAll'));
        console.log(`screenshot: ${SHOT}`);
        console.log(`programs listed: ${count}`);
        for (const name of await rowNames(page))
            console.log(`listed: ${name}`);
        for (const problem of problems)
            console.error(problem);
        return problems.length ? 1 : 0;
    } finally {
        await browser.close();
    }
}

async function windowed() {
    const profile = await mkdtemp(join(tmpdir(), 'pimbel-run-'));
    // Chromium would offer to translate the Chinese page: the product's window shows no such bar.
    await mkdir(join(profile, 'Default'));
    await writeFile(join(profile, 'Default', 'Preferences'), JSON.stringify({translate : {enabled : false}}));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath : CHROMIUM,
        headless : false,
        viewport : null,
        locale : 'zh-CN',
        args : [
            // --test-type keeps the warning bar about --no-sandbox off the product's window.
            `--app=${PAGE}`, '--window-size=1260,800', '--no-sandbox', '--test-type', '--disable-quic',
            '--no-first-run', '--disable-background-networking', '--disable-component-update',
            '--disable-sync'
        ],
    });
    const closed = new Promise((done) => context.on('close', done));
    // Ctrl+C in the terminal closes the window as its own close button does.
    for (const signal of ['SIGINT', 'SIGTERM'])
        process.once(signal, () => context.close().catch(() => {}));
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
