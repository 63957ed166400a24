// The uninstall journey with real effects: the page against the devhost under Wine, on programs
// whose uninstallers really run (wine-programs.sh journey). Needs PIMBEL_EDIT_PROGRAMS naming that
// script for the prefix the devhost runs in; skipped otherwise. Steps whose commands the back end
// does not offer yet are taken the way the page takes a failed command (a failed scan is skipped).

import assert from 'node:assert/strict';
import {execSync} from 'node:child_process';
import {after, before, test} from 'node:test';

import {
    launchBrowser,
    LIVE_ORIGIN,
    openLive,
    rowNames,
    startBackend,
    waitToast,
    watchPage
} from './harness.mjs';

const DEVHOST = process.env.PIMBEL_DEVHOST;
const EDIT = process.env.PIMBEL_EDIT_PROGRAMS;
const real = DEVHOST && EDIT && /wine-programs\.sh/.test(EDIT);
const skip =
    real ? false : 'no devhost under Wine with its program script: the journey with real effects is skipped';

let browser;
before(async () => {
    if (!skip)
        browser = await launchBrowser();
});
after(async () => { await browser?.close(); });

const edit = (verb) => execSync(`${EDIT} ${verb}`, {encoding : 'utf8'});
const journeyState = () => JSON.parse(edit('journey-state'));

async function openApp() {
    edit('journey');
    const backend = startBackend(DEVHOST);
    const live = await openLive(browser.context, backend);
    const problems = watchPage(live.page);
    await live.page.goto(LIVE_ORIGIN);
    await live.page.waitForFunction(
        () => [...document.querySelectorAll('#rows .pname')].some((e) => e.textContent === 'Journey 工具'));
    const cmds = () => live.sent.map((r) => r.msg.cmd);
    const offers = async (cmd) => {
        const a = await backend.send({cmd, args : {}});
        return a.ok || !/^未找到命令 /.test(a.error);
    };
    return {...live, backend, problems, cmds, offers};
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);

test(
    'journey: the uninstaller runs for real, exit code 3 still reaches the leftover step, history and "完成"',
    {skip}, async () => {
        const app = await openApp();
        const {page} = app;
        try {
            const cleaning = (await app.offers('scan_leftovers')) && (await app.offers('clean_leftovers'));
            await page.click('#rows .row:has-text("Journey 工具")');
            await page.click('[data-dact="uninstall"]');
            await page.click('[data-act="startProgress"]');
            await page.waitForSelector('#loItems, .big-ok', {timeout : 60000});
            let s = journeyState();
            assert.equal(s.programDir, false, 'the uninstaller removed its folder');
            assert.equal(s.uninstallKey, false, 'the uninstaller removed its Uninstall key');
            if (cleaning) {
                const paths = await page.$$eval('#loItems .lo-path', (els) => els.map((e) => e.textContent));
                assert.ok(paths.some((p) => /AppData\\Roaming\\JourneyTool$/i.test(p)), paths.join('\n'));
                assert.ok(paths.some((p) => /Software\\JourneyTool$/i.test(p)), paths.join('\n'));
                assert.ok(!paths.some((p) => /OtherVendor/i.test(p)), paths.join('\n'));
                await page.click('#btnClean');
                await page.click('[data-confirm="yes"]');
            } else {
                // Without the scan command the failed scan is skipped: nothing found.
                await page.click('[data-act="startRealDone"]');
            }
            await page.waitForSelector('.figs', {timeout : 60000});
            assert.equal(await text(page, '.dlg-title'), '「Journey 工具」卸载完成');
            assert.match(await text(page, '.fig:nth-child(3) b'), /^\d+\.\d s · 退出码 3$/);
            await page.click('[data-act="showHistory"]');
            const row = await page.$eval('.hist-row:first-child', (e) => e.innerText);
            assert.match(row, /^Journey 工具\nJourney Soft · 刚刚卸载/);
            assert.match(row, cleaning ? /残留已清理$/ : /有残留待处理$/);
            await page.click('.dlg-foot [data-act="historyClose"]');
            await waitToast(page, '已卸载「Journey 工具」');
            assert.ok(!(await rowNames(page)).includes('Journey 工具'));
            s = journeyState();
            assert.equal(s.otherFile && s.otherKey, true, 'another vendor\'s files and keys are intact');
            assert.equal(s.appData, !cleaning);
            assert.equal(s.softwareKey, !cleaning);
            // The list agrees after a fresh scan.
            await page.keyboard.press('F5');
            await waitToast(page, '已发现');
            assert.ok(!(await rowNames(page)).includes('Journey 工具'));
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
