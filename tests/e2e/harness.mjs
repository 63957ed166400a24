// Shared set-up of the browser tests: Debian's Chromium through playwright-core, a static server
// for ui/ (demo mode), and the live transport that forwards the page's messages to a back end
// process speaking one JSON message per line.

import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {mkdtemp, readFile, rm} from 'node:fs/promises';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {extname, join, normalize, sep} from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

export const UI_DIR = fileURLToPath(new URL('../../ui/', import.meta.url));
export const SHOT_DIR = fileURLToPath(new URL('../../build/screenshots/', import.meta.url));
export const CHROMIUM = process.env.PIMBEL_CHROMIUM || '/usr/bin/chromium';
export const LIVE_ORIGIN = 'https://pimbelclean.localhost/';

const TYPES = {
    '.html' : 'text/html; charset=utf-8',
    '.js' : 'text/javascript; charset=utf-8',
    '.mjs' : 'text/javascript; charset=utf-8',
    '.css' : 'text/css; charset=utf-8',
    '.png' : 'image/png',
    '.svg' : 'image/svg+xml',
    '.ico' : 'image/x-icon',
};
export const contentTypeOf = (path) => TYPES[extname(path).toLowerCase()] ?? 'application/octet-stream';

/** The file of ui/ that a relative page path names, or null when the path leaves ui/. */
export function uiFile(rel) {
    const file = normalize(join(UI_DIR, String(rel)));
    return file.startsWith(UI_DIR.endsWith(sep) ? UI_DIR : UI_DIR + sep) ? file : null;
}

/** Serves ui/ on 127.0.0.1 at a random port; answers { url, close }. */
export async function serveUi() {
    const server = createServer(async (req, res) => {
        const rel =
            decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
        const file = uiFile(rel);
        if (!file) {
            res.writeHead(403).end();
            return;
        }
        try {
            const body = await readFile(file);
            res.writeHead(200, {'content-type' : contentTypeOf(file), 'cache-control' : 'no-store'})
                .end(body);
        } catch {
            res.writeHead(404).end();
        }
    });
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    const {port} = server.address();
    return {url : `http://127.0.0.1:${port}/`, close : () => new Promise((r) => server.close(r))};
}

// Tests that are about what a page does rather than how it moves take it still: no animation and
// no transition, every change shown at once in its end state. Software rendering also repaints a
// blurred backdrop on every change below a dialog, which keeps a core busy for nothing a test
// checks: still pages leave the blur out too unless `blur` keeps it (the screenshots show it).
// Constructed sheets, because the page's policy refuses inline styles.
const STILL_RULES = {
    motion : '*, *::before, *::after { animation: none !important; transition: none !important; }',
    blur : '* { backdrop-filter: none !important; }',
};
const keepStill = (rules) => {
    const sheets = rules.map((text) => {
        const sheet = new CSSStyleSheet();
        sheet.replaceSync(text);
        return sheet;
    });
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, ...sheets ];
};

/**
 * A fresh Chromium profile; answers { context, close }. With `still` every page of it is kept still
 * (see keepStill); the benchmarks leave it off to measure the real thing.
 */
export async function launchBrowser({
    viewport = {
        width : 1260,
        height : 800
    },
    still = false,
    blur = !still
} = {}) {
    const profile = await mkdtemp(join(tmpdir(), 'pimbel-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath : CHROMIUM,
        headless : true,
        viewport,
        locale : 'zh-CN',
        args : [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
    if (still)
        await context.addInitScript(keepStill, [ STILL_RULES.motion, ...(blur ? [] : [ STILL_RULES.blur ]) ]);
    return {
        context,
        async close() {
            await context.close();
            await rm(profile, {recursive : true, force : true});
        },
    };
}

/**
 * The demo page in a browser of its own, for the demo-mode tests and the page benches: ui/ served
 * statically, one Chromium. `open()` answers { page, problems } once a new page listed its sample
 * programs and published `appDebug` (`problems` as watchPage); `close()` ends browser and server.
 * `still` and `blur` as launchBrowser.
 */
export async function startDemo({viewport, still = false, blur = !still} = {}) {
    const server = await serveUi();
    let browser;
    try {
        browser = await launchBrowser({...(viewport ? {viewport} : {}), still, blur});
    } catch (err) {
        await server.close();
        throw err;
    }
    return {
        url : server.url,
        context : browser.context,
        async open() {
            const page = await browser.context.newPage();
            const problems = watchPage(page);
            await page.goto(server.url);
            await page.waitForFunction(() => window.appDebug &&
                                             document.querySelectorAll('#rows .row').length > 0);
            return {page, problems};
        },
        async close() {
            await browser.close();
            await server.close();
        },
    };
}

/** Collects page errors and dialogs so a test can assert that no script ran unexpectedly. */
export function watchPage(page) {
    const problems = [];
    page.on('pageerror', (err) => problems.push(`pageerror: ${err.message}`));
    page.on('dialog', (d) => {
        problems.push(`dialog: ${d.message()}`);
        d.dismiss().catch(() => {});
    });
    page.on('console', (m) => {
        if (m.type() === 'error')
            problems.push(`console: ${m.text()}`);
    });
    return problems;
}

let axeSource = null;
const loadAxe = () =>
    (axeSource ??= readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8'));
const WCAG21_AA = [ 'wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa' ];

/**
 * Runs axe-core's WCAG 2.1 A and AA rules over the page as it stands, or over the elements `within`
 * selects; answers one line per violated rule and element ("rule: selector — message"), empty when
 * they pass.
 */
export async function axeViolations(page, {within = null} = {}) {
    // Colours are measured once dialogs and bars have finished sliding and fading in.
    await page.waitForFunction(
        () => document.getAnimations().every((a) => a.effect.getTiming().iterations === Infinity ||
                                                    a.playState !== 'running'));
    if (!(await page.evaluate(() => Boolean(window.axe))))
        await page.evaluate(await loadAxe());
    const found =
        await page.evaluate(({tags, within}) => window.axe.run(
                                within ? {include : within.map((sel) => [sel])} : document,
                                {runOnly : {type : 'tag', values : tags}, resultTypes : [ 'violations' ]}),
                            {tags : WCAG21_AA, within});
    return found.violations.flatMap(
        (v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} — ${
                               (n.any[0] ?? n.all[0] ?? n.none[0])?.message ?? v.help}`));
}

/** Names of the program rows now in the document. */
export const rowNames = (page) => page.$$eval('#rows .row .pname', (els) => els.map((e) => e.textContent));

/** Waits until a toast containing `text` is shown; a timeout names the toasts shown instead. */
export async function waitToast(page, text) {
    try {
        await page.waitForFunction(
            (t) => [...document.querySelectorAll('#toastWrap .toast')].some((e) => e.textContent.includes(t)),
            text);
    } catch (err) {
        const shown = await toastTexts(page).catch(() => []);
        err.message += `\nwaited for the toast "${text}"; shown: ${JSON.stringify(shown)}`;
        throw err;
    }
}

/** Texts of the toasts now shown. */
export function toastTexts(page) {
    return page.$$eval('#toastWrap .toast', (els) => els.map((e) => e.textContent.replace(/^✓/, '')));
}

/**
 * One back end process started with `sh -c command`: send(obj) → answer object. Each request gets
 * the harness's own id so page requests and harness requests never collide.
 */
export function startBackend(command) {
    // A process group of its own: a back end that does not end with its input is ended with the
    // shell that started it (a signal to the shell alone left the back end behind, holding the
    // pipes and so the test file open until its time ran out).
    const child = spawn('sh', [ '-c', command ], {stdio : [ 'pipe', 'pipe', 'inherit' ], detached : true});
    const waiting = new Map();
    let nextId = 1;
    let exited = false;
    createInterface({input : child.stdout}).on('line', (line) => {
        let msg;
        try {
            msg = JSON.parse(line);
        } catch {
            return; // not a protocol line
        }
        const w = waiting.get(msg.id);
        if (w) {
            waiting.delete(msg.id);
            w(msg);
        }
    });
    child.on('exit', () => {
        exited = true;
        for (const w of waiting.values())
            w({ok : false, error : 'back end exited'});
        waiting.clear();
    });
    return {
        send(obj) {
            if (exited)
                return Promise.resolve({ok : false, error : 'back end exited'});
            const id = nextId++;
            return new Promise((resolve) => {
                waiting.set(id, resolve);
                child.stdin.write(`${JSON.stringify({...obj, id})}\n`);
            });
        },
        async command(cmd, args = {}) {
            const a = await this.send({cmd, args});
            if (!a.ok)
                throw new Error(a.error);
            return a.result;
        },
        async close() {
            if (exited)
                return;
            child.stdin.end();
            const timer = setTimeout(() => {
                try {
                    process.kill(-child.pid, 'SIGTERM');
                } catch {
                    // the group has already gone
                }
            }, 3000);
            await once(child, 'exit').catch(() => {});
            clearTimeout(timer);
        },
    };
}

// Runs in the page before its scripts: a webview-like object over the exposed binding.
const WEBVIEW_SHIM = () => {
    const listeners = new Set();
    window.__pimbelDeliver = (msg) => {
        for (const fn of listeners)
            fn({data : msg});
    };
    window.chrome = window.chrome || {};
    window.chrome.webview = {
        postMessage(obj) { window.__pimbelSend(JSON.stringify(obj)); },
        addEventListener(type, fn) {
            if (type === 'message')
                listeners.add(fn);
        },
        removeEventListener(type, fn) {
            if (type === 'message')
                listeners.delete(fn);
        },
    };
};

/**
 * Wires a page, or every page of a context, for live mode: assets come from the back end's asset
 * answers on the virtual origin, and every page message goes to the back end. `override(msg)` may
 * answer a message itself (return an answer without id) to inject failures or to carry out window
 * operations. Answers { sent, maxInFlight }.
 */
export async function wireLive(target, backend, {override} = {}) {
    const sent = []; // { msg, answer } in send order; answer fills in when it arrives
    const inFlight = {};
    const maxInFlight = {};
    await target.route(`${LIVE_ORIGIN}**`, async (route) => {
        const path = new URL(route.request().url()).pathname.replace(/^\/+/, '') || 'index.html';
        const a = await backend.send({asset : path});
        if (!a.ok) {
            await route.fulfill({status : 404, body : ''});
            return;
        }
        await route.fulfill({
            status : 200,
            contentType : a.result.contentType,
            body : Buffer.from(a.result.base64, 'base64'),
        });
    });
    await target.exposeBinding('__pimbelSend', async (source, text) => {
        const msg = JSON.parse(text);
        const record = {msg, answer : undefined};
        sent.push(record);
        const key = msg.cmd ?? `window:${msg.window}`;
        inFlight[key] = (inFlight[key] ?? 0) + 1;
        maxInFlight[key] = Math.max(maxInFlight[key] ?? 0, inFlight[key]);
        const {id, ...rest} = msg;
        const answer = (override && (await override(msg))) || (await backend.send(rest));
        inFlight[key]--;
        record.answer = answer;
        const reply = answer.ok ? {id, ok : true, result : answer.result ?? null}
                                : {id, ok : false, error : answer.error};
        await source.page.evaluate((m) => window.__pimbelDeliver(m), reply).catch(() => {});
    });
    await target.addInitScript(WEBVIEW_SHIM);
    return {sent, maxInFlight};
}

/** Opens a new page of the context in live mode (see wireLive). Answers { page, sent, maxInFlight }. */
export async function openLive(context, backend, options = {}) {
    const page = await context.newPage();
    return {page, ...(await wireLive(page, backend, options))};
}

/**
 * A back end started with `command` (see startBackend) and the page loaded on it in live mode,
 * `override` as wireLive; answers once `ready(live)` has: { page, sent, maxInFlight, backend,
 * problems (see watchPage), close() }. An opening that fails closes the back end first: left
 * running, it would hold the test file open until its time ran out.
 */
export async function openLiveApp(context, command, {override, ready = async () => {}} = {}) {
    const backend = startBackend(command);
    try {
        const live = await openLive(context, backend, {override});
        const problems = watchPage(live.page);
        await live.page.goto(LIVE_ORIGIN);
        await ready(live);
        const close = async () => {
            await live.page.close();
            await backend.close();
        };
        return {...live, backend, problems, close};
    } catch (error) {
        await backend.close();
        throw error;
    }
}

/** Makes the demo's simulated leftover scan wait until `releaseDemoScan`, so its dialog can be seen. */
export const holdDemoScan = (page) => page.evaluate(() => {
    const found = window.appDebug.demo.scan;
    window.appDebug.demo.scan = (job) =>
        new Promise((resolve) => { window.__releaseScan = () => resolve(found(job)); });
});

/** Lets a held demo scan answer (once the simulated run reached it). */
export async function releaseDemoScan(page) {
    await page.waitForFunction(() => window.__releaseScan, null, {timeout : 10000});
    await page.evaluate(() => window.__releaseScan());
}

/**
 * Chooses a theme on the settings page ("light", "dark", "system") and goes back to the view that
 * was shown, with the toast of the saving cleared.
 */
export async function chooseTheme(page, choice) {
    const view = await page.evaluate(() => window.appDebug.state.view);
    await page.click('.nav-btn[data-view="settings"]');
    await page.click(`[data-theme-choice="${choice}"]`);
    await page.click(`.nav-btn[data-view="${view}"]`);
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
}

/**
 * WCAG AA contrast of every visible text of the page as it stands: 4.5:1, or 3:1 for large text
 * (24 px, or 18.66 px bold). The text's colour, faded by the opacity of its element and its
 * ancestors, over the backgrounds behind it composed up to the first opaque one; over a gradient
 * every colour stop counts. Text of disabled controls and of decorative parts hidden from assistive
 * technology is exempt, as WCAG exempts it, and so is a toast fading out. Answers one line per
 * failing text.
 */
export function contrastFailures(page) {
    return page.evaluate(() => {
        const parse = (text) => {
            const m = /rgba?\(([^)]+)\)/.exec(text);
            if (!m)
                return null;
            const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
            return {r, g, b, a};
        };
        const over = (top, below) => ({
            r : top.r * top.a + below.r * (1 - top.a),
            g : top.g * top.a + below.g * (1 - top.a),
            b : top.b * top.a + below.b * (1 - top.a),
            a : 1,
        });
        const lum = ({r, g, b}) => {
            const f = (c) => {
                const s = c / 255;
                return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
            };
            return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
        };
        const ratio = (x, y) => {
            const [hi, lo] = [ lum(x), lum(y) ].sort((p, q) => q - p);
            return (hi + 0.05) / (lo + 0.05);
        };
        /** The possible backgrounds behind an element: one per gradient stop met on the way down. */
        const backgrounds = (el) => {
            let layers = [ [] ];
            for (let e = el; e; e = e.parentElement) {
                const style = getComputedStyle(e);
                const stops = (style.backgroundImage.match(/rgba?\([^)]+\)/g) ?? []).map(parse);
                const colour = parse(style.backgroundColor);
                const here = stops.length ? stops : colour && colour.a > 0 ? [ colour ] : [];
                if (here.length)
                    layers = layers.flatMap((l) => here.map((c) => [...l, c]));
                if (here.length && here.every((c) => c.a >= 1))
                    break;
            }
            const base = parse(getComputedStyle(document.documentElement).backgroundColor) ??
                         {r : 255, g : 255, b : 255, a : 1};
            return layers.map((l) => l.reduceRight((below, top) => over(top, below), {...base, a : 1}));
        };
        const failures = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const el = node.parentElement;
            if (!node.textContent.trim() || !el ||
                el.closest('[aria-hidden="true"], option, :disabled, script, style, .toast.out'))
                continue;
            if (!el.checkVisibility({visibilityProperty : true, opacityProperty : true}) ||
                el.getClientRects().length === 0)
                continue;
            const style = getComputedStyle(el);
            let opacity = 1;
            for (let e = el; e; e = e.parentElement)
                opacity *= Number(getComputedStyle(e).opacity);
            const size = parseFloat(style.fontSize);
            const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
            const need = large ? 3 : 4.5;
            const colour = parse(style.color);
            for (const bg of backgrounds(el)) {
                const fg = over({...colour, a : colour.a * opacity}, bg);
                const got = ratio(fg, bg);
                if (got < need) {
                    const where =
                        el.id ? `#${el.id}` : `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`;
                    failures.push(
                        `${where} "${node.textContent.trim().slice(0, 30)}": ${got.toFixed(2)} < ${need}`);
                    break;
                }
            }
        }
        return [...new Set(failures) ];
    });
}
