// The theme in demo mode: the three choices on the settings page, saved and applied at once; "跟随系统"
// following the browser's colour scheme live, as Windows' app theme inside the shell; the dark
// palette painting the window in the colour the host paints before the page.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {startDemo, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo(); });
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
