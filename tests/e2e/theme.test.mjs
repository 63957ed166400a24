// The theme: the three choices on the settings page, saved and applied at once; "跟随系统" following
// the browser's colour scheme live in demo mode, and the host's notices inside the shell; the page
// starting in the theme the host wrote into it; the dark palette painting the window in the colour
// the host paints before the page.

import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {after, before, test} from 'node:test';

import {contentTypeOf, launchBrowser, LIVE_ORIGIN, startDemo, uiFile, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const shown = (page) =>
    page.evaluate(() => ({
                      theme : document.documentElement.dataset.theme,
                      background : getComputedStyle(document.body).backgroundColor,
                      pressed : [...document.querySelectorAll('#setTheme .seg[aria-pressed="true"]') ].map(
                          (b) => b.textContent),
                  }));

test('the three choices are live, saved at once, and the light one is the default', async () => {
    const {page, problems} = await demo.open();
    await page.evaluate(() => {
        window.saved = [];
        window.appDebug.demoAnswers.set('save_settings', (args) => {
            window.saved.push(args.settings.theme);
            return null;
        });
    });
    await page.click('.nav-btn[data-view="settings"]');
    assert.deepEqual(
        await page.$$eval('#setTheme .seg', (segs) => segs.map((s) => [s.textContent, s.disabled])),
        [ [ '浅色', false ], [ '深色', false ], [ '跟随系统', false ] ]);
    assert.equal(await page.$eval('#setTheme', (g) => g.closest('.set-row').textContent.includes('即将支持')),
                 false);
    assert.equal(await page.$eval('#setTheme', (g) => g.title), '');
    assert.deepEqual(await shown(page),
                     {theme : 'light', background : 'rgb(255, 255, 255)', pressed : [ '浅色' ]});

    await page.click('[data-theme-choice="dark"]');
    await waitToast(page, '设置已保存（演示）');
    // The dark window colour is the one the host paints before the page (#161a21).
    assert.deepEqual(await shown(page),
                     {theme : 'dark', background : 'rgb(22, 26, 33)', pressed : [ '深色' ]});
    await page.click('[data-theme-choice="dark"]'); // the choice already made saves nothing
    await page.click('[data-theme-choice="light"]');
    assert.deepEqual(await shown(page),
                     {theme : 'light', background : 'rgb(255, 255, 255)', pressed : [ '浅色' ]});
    assert.deepEqual(await page.evaluate(() => window.saved), [ 'dark', 'light' ]);
    assert.deepEqual(problems, []);
    await page.close();
});

test('"跟随系统" follows the colour scheme live; a fixed choice ignores it', async () => {
    const {page, problems} = await demo.open();
    await page.emulateMedia({colorScheme : 'light'});
    await page.click('.nav-btn[data-view="settings"]');
    await page.click('[data-theme-choice="system"]');
    assert.equal((await shown(page)).theme, 'light');
    await page.emulateMedia({colorScheme : 'dark'});
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    assert.deepEqual(await shown(page),
                     {theme : 'dark', background : 'rgb(22, 26, 33)', pressed : [ '跟随系统' ]});
    await page.emulateMedia({colorScheme : 'light'});
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');

    await page.click('[data-theme-choice="light"]');
    await page.emulateMedia({colorScheme : 'dark'});
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
    assert.equal((await shown(page)).theme, 'light');
    // Chosen while the scheme is dark, it applies the dark one at once.
    await page.click('[data-theme-choice="system"]');
    assert.equal((await shown(page)).theme, 'dark');
    assert.deepEqual(problems, []);
    await page.close();
});

// Inside the shell, with a host stand-in: it serves the page with the theme on its root element, as
// the host does, answers the commands the start needs, and records every message of the page.
const HOST_STAND_IN = () => {
    const listeners = new Set();
    window.sentToHost = [];
    window.hostSays = (msg) => listeners.forEach((fn) => fn({data : msg}));
    const answers = {list_programs : [], get_settings : {theme : 'system'}, is_elevated : true};
    window.chrome = {
        webview : {
            postMessage(msg) {
                // Copied as the real transport serialises it, at the moment it is posted.
                window.sentToHost.push(JSON.parse(JSON.stringify(msg)));
                const result = msg.cmd in answers ? answers[msg.cmd] : null;
                setTimeout(() => window.hostSays({id : msg.id, ok : true, result}), 0);
            },
            addEventListener(type, fn) {
                if (type === 'message')
                    listeners.add(fn);
            },
        },
    };
};

test('inside the shell: the host\'s theme from the first paint, its notices, and every choice passed back',
     async () => {
         const browser = await launchBrowser({still : true});
         try {
             const page = await browser.context.newPage();
             await page.addInitScript(HOST_STAND_IN);
             await page.route(`${LIVE_ORIGIN}**`, async (route) => {
                 const rel = new URL(route.request().url()).pathname.replace(/^\/+/, '') || 'index.html';
                 let body = await readFile(uiFile(rel));
                 if (rel === 'index.html')
                     body = body.toString('utf8').replace(
                         '<html lang="zh-CN">',
                         '<html data-theme="dark" data-system-theme="dark" lang="zh-CN">');
                 await route.fulfill({status : 200, contentType : contentTypeOf(rel), body});
             });
             const windowOps = () => page.evaluate(
                 () => window.sentToHost.filter((m) => m.window?.startsWith('theme')).map((m) => m.window));
             // Dark before any script could have run: the style sheet reads the host's attribute.
             await page.goto(LIVE_ORIGIN, {waitUntil : 'commit'});
             await page.waitForSelector('body');
             assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme),
                          'dark');
             // The saved choice follows the system, which the host said is dark; the host is told it.
             await page.waitForFunction(() => window.sentToHost.some((m) => m.window === 'themeSystem'));
             assert.equal((await shown(page)).theme, 'dark');

             await page.evaluate(() => window.hostSays({notice : 'systemTheme', dark : false}));
             assert.deepEqual((await shown(page)).theme, 'light');
             await page.evaluate(() => window.hostSays({notice : 'systemTheme', dark : true}));
             assert.deepEqual((await shown(page)).theme, 'dark');

             await page.click('.nav-btn[data-view="settings"]');
             await page.click('[data-theme-choice="light"]');
             await waitToast(page, '设置已保存');
             assert.equal((await shown(page)).theme, 'light');
             // A fixed choice stays when Windows changes.
             await page.evaluate(() => window.hostSays({notice : 'systemTheme', dark : false}));
             await page.evaluate(() => window.hostSays({notice : 'systemTheme', dark : true}));
             assert.equal((await shown(page)).theme, 'light');
             await page.click('[data-theme-choice="dark"]');
             assert.deepEqual(await windowOps(), [ 'themeSystem', 'themeLight', 'themeDark' ]);
             assert.deepEqual(
                 await page.evaluate(() => window.sentToHost.filter((m) => m.cmd === 'save_settings')
                                               .map((m) => m.args.settings.theme)),
                 [ 'light', 'dark' ]);
         } finally {
             await browser.close();
         }
     });
