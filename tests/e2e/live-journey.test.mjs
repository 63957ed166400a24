// The uninstall journey with real effects: the page against the devhost under Wine, on programs
// whose uninstallers really run (wine-programs.sh journey: the real installer fixture among them).
// Needs PIMBEL_EDIT_PROGRAMS naming that script for the prefix the devhost runs in; skipped otherwise.

import assert from 'node:assert/strict';
import {execSync, spawn} from 'node:child_process';
import {after, before, test} from 'node:test';

import {launchBrowser, openLiveApp, rowNames, waitToast} from './harness.mjs';

const DEVHOST = process.env.PIMBEL_DEVHOST;
const EDIT = process.env.PIMBEL_EDIT_PROGRAMS;
const real = DEVHOST && EDIT && /wine-programs\.sh/.test(EDIT);
const skip =
    real ? false : 'no devhost under Wine with its program script: the journey with real effects is skipped';

let browser;
before(async () => {
    if (!skip)
        browser = await launchBrowser({still : true});
});
after(async () => { await browser?.close(); });

const edit = (verb) => execSync(`${EDIT} ${verb}`, {encoding : 'utf8'});
const journeyState = () => JSON.parse(edit('journey-state'));

async function openApp() {
    edit('journey');
    return openLiveApp(browser.context, DEVHOST, {
        ready : ({page}) => page.waitForFunction(() => [...document.querySelectorAll('#rows .pname')].some(
                                                     (e) => e.textContent === 'Journey 工具')),
    });
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);

test('journey on the real installer fixture: uninstall, leftovers found and cleaned, history, "完成"', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         const name = 'PimbelFixture Leftovers';
         try {
             let s = journeyState();
             assert.equal(s.fixtureDir && s.fixtureEntry && s.fixtureAppData && s.fixtureKey, true,
                          JSON.stringify(s));
             await page.click(`#rows .row:has-text("${name}")`);
             await page.click('[data-dact="uninstall"]');
             await page.click('[data-act="startProgress"]');
             await page.waitForSelector('#stepItems', {timeout : 120000});
             s = journeyState();
             assert.equal(s.fixtureDir || s.fixtureEntry, false,
                          'the uninstaller removed its folder and entry');
             const items = await page.$$eval(
                 '#stepRows .lo-item', (rows) => rows.map((r, i) => ({
                                                              i,
                                                              path : r.querySelector('.lo-path').textContent,
                                                              on : r.querySelector('input').checked,
                                                          })));
             const appData = items.find((it) => /AppData\\Roaming\\PimbelFixture Leftovers$/i.test(it.path));
             const key = items.find((it) => /Software\\PimbelFixture Leftovers$/i.test(it.path));
             assert.ok(appData && key, JSON.stringify(items));
             assert.ok(!items.some((it) => /OtherVendor/i.test(it.path)), JSON.stringify(items));
             // Tick the two by hand when the scan rated them low.
             for (const it of [appData, key])
                 if (!it.on)
                     await page.click(`#stepRows .lo-item:nth-child(${it.i + 1}) input`);
             await page.click('#stepClean');
             assert.equal(await text(page, '.dlg-title'), '确认清理残留');
             await page.click('[data-confirm="yes"]');
             await page.waitForSelector('.figs', {timeout : 120000});
             assert.equal(await text(page, '.dlg-title'), `「${name}」卸载完成`);
             assert.match(await text(page, '.result-text'),
                          /^残留文件与注册表项已清理（\d+ 项），系统保持干净。$/);
             await page.click('[data-act="showHistory"]');
             await page.waitForSelector('.hist-row');
             const row = await page.$eval('.hist-row:first-child', (e) => e.innerText);
             assert.match(row, new RegExp(`^${name}\\nPimbel Fixtures · 刚刚卸载`));
             assert.match(row, /残留已清理$/);
             await page.click('.dlg-foot [data-act="historyClose"]');
             await waitToast(page, `已卸载「${name}」并清理残留`);
             assert.ok(!(await rowNames(page)).includes(name));
             s = journeyState();
             assert.equal(s.fixtureAppData || s.fixtureKey, false, 'the leftovers are gone');
             assert.equal(s.otherFile && s.otherKey, true, 'another vendor\'s file and key are intact');
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });

test('an uninstaller exiting with 3 still reaches the leftover step and a finished result', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             await page.click('#rows .row:has-text("Journey 工具")');
             await page.click('[data-dact="uninstall"]');
             await page.click('[data-act="startProgress"]');
             await page.waitForSelector('#stepItems, .big-ok', {timeout : 120000});
             const s = journeyState();
             assert.equal(s.programDir || s.uninstallKey, false,
                          'the uninstaller removed its folder and key');
             await page.click((await page.$('.big-ok')) ? '[data-act="startRealDone"]'
                                                        : '[data-act="skipClean"]');
             await page.waitForSelector('.figs');
             assert.equal(await text(page, '.dlg-title'), '「Journey 工具」卸载完成');
             assert.match(await text(page, '.fig:nth-child(3) b'), /^\d+\.\d s · 退出码 3$/);
             await page.click('[data-act="finishClose"]');
             await waitToast(page, '已卸载「Journey 工具」');
             assert.ok(!(await rowNames(page)).includes('Journey 工具'));
             await page.keyboard.press('F5');
             await waitToast(page, '已发现');
             assert.ok(!(await rowNames(page)).includes('Journey 工具'), 'a fresh scan agrees');
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });

test('a batch of three whose second uninstaller cannot start: first recorded, third never run', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             await page.click('#btnBatch');
             for (const name of ['Batch 一', 'Batch 二', 'Batch 三'])
                 await page.click(`#rows .row:has-text("${name}") .rcb`);
             // Newest first (the default sort): 一, 二, 三.
             await page.click('#btnBatchGo');
             await page.click('[data-act="startProgress"]');
             await page.waitForSelector('.warn-box', {timeout : 60000});
             assert.equal(await text(page, '.warn-box'), '卸载程序不存在：C:\\LivePrograms\\Missing\\un.exe');
             assert.equal(await text(page, '#mStat'), '卸载未能完成');
             assert.ok(await page.isVisible('[data-act="restartElevated"]'));
             const runs = app.sent.filter((r) => r.msg.cmd === 'run_uninstall').map((r) => r.msg.args.id);
             assert.deepEqual(runs, [ 'hkcu:BatchOne', 'hkcu:BatchTwo' ]);
             const history = await app.backend.command('list_history');
             assert.ok(history.some((h) => h.name === 'Batch 一'));
             assert.ok(!history.some((h) => h.name === 'Batch 二' || h.name === 'Batch 三'));
             const s = journeyState();
             assert.equal(s.batchOneKey, false, 'the first uninstaller ran');
             assert.equal(s.thirdRan, false, 'the third uninstaller never ran');
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });

test('forced removal of a program without uninstaller while a process runs from its folder', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         // A program that waits a minute, started from the folder the removal must delete.
         const runner = spawn('sh', [ '-c', `${EDIT} run-forced` ], {stdio : 'ignore'});
         try {
             await page.click('#rows .row:has-text("Forced 工具")');
             // The preview lists the running program once it has started.
             for (let i = 0;; i++) {
                 await page.click('[data-dact="force"]');
                 await page.waitForSelector('#fpOpts:not([hidden]), #fpBox.warn-box', {timeout : 60000});
                 if (/forced\.exe \(PID \d+\)/.test(await text(page, '#fpBox')) || i === 40)
                     break;
                 await page.click('.dlg-x');
                 await page.waitForTimeout(500);
             }
             assert.match(await text(page, '#fpBox .fact:nth-child(1) .fv'), /LivePrograms\\Forced$/);
             assert.match(await text(page, '#fpBox .fact:nth-child(2) .fv'),
                          /^1 个：forced\.exe \(PID \d+\)$/);
             if (await page.$('#fpAck'))
                 await page.click('#fpAck');
             await page.click('#btnForceGo');
             await page.waitForSelector('#stepItems, .big-ok', {timeout : 120000});
             const s = journeyState();
             assert.equal(s.forcedDir || s.forcedKey, false, 'the folder and the Uninstall key are gone');
             assert.equal(await exited(runner, 15000), true, 'the running program was ended');
             await page.click((await page.$('.big-ok')) ? '[data-act="startRealDone"]'
                                                        : '[data-act="skipClean"]');
             await page.waitForSelector('.figs');
             assert.equal(await text(page, '.dlg-title'), '「Forced 工具」已强制卸载');
             assert.deepEqual(app.problems, []);
         } finally {
             runner.kill();
             await page.close();
             await app.backend.close();
         }
     });

/** Whether the child has ended, waiting at most `ms`. */
function exited(child, ms) {
    if (child.exitCode !== null || child.signalCode !== null)
        return Promise.resolve(true);
    return new Promise((resolve) => {
        const timer = setTimeout(() => resolve(false), ms);
        child.once('exit', () => {
            clearTimeout(timer);
            resolve(true);
        });
    });
}
