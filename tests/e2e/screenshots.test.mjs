// Screenshots of the main views and of every dialog step at the window's size, in both themes (the
// dark ones named "dark-…"), for people to look at (not compared with earlier ones). Each shot is checked for
// what it is meant to show: the view or dialog on screen, the window's size, and a picture that differs from
// the shot before.

import assert from 'node:assert/strict';
import {mkdir, writeFile} from 'node:fs/promises';
import {after, before, test} from 'node:test';

import {chooseTheme, holdDemoScan, releaseDemoScan, SHOT_DIR, startDemo} from './harness.mjs';

const WIDTH = 1260;
const HEIGHT = 800;

let demo;
before(async () => {
    demo = await startDemo({viewport : {width : WIDTH, height : HEIGHT}, still : true, blur : true});
    await mkdir(SHOT_DIR, {recursive : true});
});
after(async () => { await demo?.close(); });

/**
 * The demo run steps on an interval timer: wrapped here so that a wait that sees the step it wants
 * can freeze the run at once (`window.__runPaused = true`), and the shot shows that very step.
 */
const wrapRunTimer = (page) => page.evaluate(() => {
    const real = window.setInterval;
    window.setInterval = (fn, ms, ...rest) => real(() => {
        if (!window.__runPaused)
            fn();
    }, ms, ...rest);
});
const resumeRun = (page) => page.evaluate(() => { window.__runPaused = false; });

/** Width and height from a PNG's header chunk. */
function pngSize(png) {
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    return [ png.readUInt32BE(16), png.readUInt32BE(20) ];
}

/** What is on screen: the dialog's title (null without one) and the view. */
const onScreen = (page) => page.evaluate(() => {
    const root = document.getElementById('modalRoot');
    const dialog =
        root.hidden ? null : root.querySelector('.dlg-title')?.textContent ?? root.textContent.trim();
    return {dialog, view : window.appDebug.state.view};
});

/**
 * Takes shots of one page. `shot(name, want)` waits until the finite animations ended, saves the
 * picture and checks it: the window's size, different from the previous shot, and `want` — the
 * dialog title (text or pattern; null for none) and, when given, the view.
 */
function shooter(page, {clearToasts = false, prefix = ''} = {}) {
    let previous = null;
    return async (name, {dialog = null, view} = {}) => {
        if (clearToasts)
            await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await page.waitForFunction(
            () => document.getAnimations().every((a) => a.playState !== 'running' ||
                                                        a.effect?.getTiming().iterations === Infinity));
        const png = await page.screenshot();
        await writeFile(`${SHOT_DIR}${prefix}${name}.png`, png);
        assert.deepEqual(pngSize(png), [ WIDTH, HEIGHT ], name);
        assert.ok(!previous || !png.equals(previous), `${name} shows the same picture as the shot before`);
        previous = png;
        const seen = await onScreen(page);
        if (dialog instanceof RegExp)
            assert.match(seen.dialog ?? '', dialog, name);
        else
            assert.equal(seen.dialog, dialog, name);
        if (view !== undefined)
            assert.equal(seen.view, view, name);
    };
}

/** A demo page in the theme; the dark one's shots are named "dark-…". */
async function openIn(theme) {
    const opened = await demo.open();
    await chooseTheme(opened.page, theme);
    assert.equal(await opened.page.evaluate(() => document.documentElement.dataset.theme), theme);
    return {...opened, prefix : theme === 'light' ? '' : `${theme}-`};
}

for (const theme of ['light', 'dark'])
    test(`screenshots of the main views and the uninstall flows (${theme})`, async () => {
        const {page, problems, prefix} = await openIn(theme);
        await page.waitForFunction(() => document.querySelectorAll('#rows .row').length === 22);
        await wrapRunTimer(page);
        const shot = shooter(page, {prefix});
        await page.hover('#rows .row:nth-child(3)');
        await shot('01-all', {view : 'all'});

        await page.click('.nav-btn[data-view="large"]');
        await page.click('#btnBatch');
        await page.click('#rows .row:nth-child(1)');
        await page.click('#rows .row:nth-child(3)');
        await shot('02-large-batch', {view : 'large'});
        assert.equal(await page.textContent('#bkCount'), '2');
        await page.click('#btnBatchCancel');

        await page.click('.nav-btn[data-view="all"]');
        await page.fill('#q', '没有这个程序');
        await shot('03-search-empty', {view : 'all'});
        assert.equal(await page.textContent('#rows .empty b'), '没有找到匹配的程序');
        await page.fill('#q', '');

        for (const [i, view] of [[ '04', 'startup' ], [ '05', 'leftover' ], [ '06', 'settings' ]]) {
            await page.click(`.nav-btn[data-view="${view}"]`);
            await shot(`${i}-${view}`, {view});
        }

        // The uninstall flow, one dialog per step, for the program selected at start.
        await page.click('.nav-btn[data-view="all"]');
        const name = await page.textContent('#rows .row.sel .pname');
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        // The demo scan waits for the test, so the scanning dialog can be taken at leisure.
        await holdDemoScan(page);
        await page.click('[data-dact="uninstall"]');
        await shot('07-flow-confirm', {dialog : `卸载 ${name}`});
        await page.click('[data-act="startProgress"]');
        await page.waitForFunction(() => {
            window.__runPaused = document.querySelectorAll('#plog .log-line').length >= 3;
            return window.__runPaused;
        });
        await shot('08-flow-progress', {dialog : `正在卸载 ${name}`});
        await resumeRun(page);
        await page.waitForSelector('text=正在扫描残留文件与注册表项…', {timeout : 20000});
        await shot('09-flow-scan', {dialog : '扫描残留'});
        await releaseDemoScan(page);
        await page.waitForSelector('#stepItems');
        await shot('10-flow-leftovers', {dialog : '扫描残留'});
        assert.match(await page.textContent('.lo-head'), /^扫描完成，共发现 \d+ 项残留/);
        await page.click('#stepClean');
        await shot('11-flow-clean-confirm', {dialog : '确认清理残留'});
        await page.click('[data-confirm="yes"]');
        await page.waitForSelector('.figs');
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await shot('12-flow-result', {dialog : `「${name}」卸载完成`});
        await page.click('[data-act="showHistory"]');
        await page.waitForSelector('.hist-list, .empty-note');
        await shot('13-flow-history', {dialog : '卸载历史'});
        await page.click('.dlg-foot [data-act="historyClose"]');

        await page.click('.nav-btn[data-view="all"]');
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        const next = await page.textContent('#rows .row.sel .pname');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpOpts:not([hidden])');
        await shot('14-force-preview', {dialog : `强制卸载 ${next}`});
        await page.click('.dlg-x');
        await page.click('.nav-btn[data-view="system"]');
        await page.click('#rows .row:first-child');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpBox.warn-box');
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await shot('15-force-blocked', {dialog : /^强制卸载 /});
        assert.match(await page.textContent('#fpBox'), /^无法强制卸载：/);
        await page.click('.dlg-x');
        await page.click('.nav-btn[data-view="all"]');

        await page.click('#btnBatch');
        for (let i = 1; i <= 8; i++)
            await page.click(`#rows .row:nth-child(${i}) .rcb`);
        await page.click('#btnBatchGo');
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await shot('16-batch-confirm', {dialog : '批量卸载 8 个程序'});
        await page.click('[data-act="startProgress"]');
        await page.waitForFunction(() => {
            window.__runPaused = /（2\/8）$/.test(document.getElementById('realTitle')?.textContent ?? '');
            return window.__runPaused;
        }, null, {timeout : 20000});
        await shot('17-batch-progress', {dialog : /^正在卸载 .+（2\/8）$/});
        await resumeRun(page);
        await page.click('.dlg-foot [data-act="closeModal"]');

        // Nothing found after a run.
        await page.evaluate(() => {
            window.appDebug.demo.scan = () => [];
            document.querySelector('#toastWrap').replaceChildren();
        });
        await page.click('#btnBatch');
        await page.click('[data-dact="uninstall"]');
        await page.click('[data-act="startProgress"]');
        await page.waitForSelector('.big-ok', {timeout : 20000});
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await shot('18-flow-nothing-found', {dialog : '扫描残留'});
        assert.equal(await page.textContent('.dlg-body b'), '没有发现残留');
        assert.deepEqual(problems, []);
        await page.close();
    });

for (const theme of ['light', 'dark'])
    test(`screenshots of the leftover, startup and settings dialogs (${theme})`, async () => {
        const {page, problems, prefix} = await openIn(theme);
        const shot = shooter(page, {clearToasts : true, prefix});
        const closeDialog = () => page.click(
            '.dlg [data-confirm="no"], .dlg-foot [data-act="closeModal"], .dlg-foot [data-act="closeUpdateHelp"]');

        await page.click('.nav-btn[data-view="leftover"]');
        await page.click('.lo-grp:nth-child(3) .lo-ghead .pname');
        await page.evaluate(() => document.querySelector('#content').scrollTo(0, 400));
        await shot('09-leftover-open-group', {view : 'leftover'});
        assert.equal(await page.$eval('.lo-grp:nth-child(3)', (g) => g.classList.contains('open')), true);
        await page.click('#btnClean');
        await shot('10-leftover-clean-confirm', {dialog : '确认清理残留'});
        await closeDialog();

        await page.click('.nav-btn[data-view="startup"]');
        const item = await page.textContent('#startupRows .st-row:nth-child(2) .pname');
        await page.click('#startupRows .st-row:nth-child(2) .st-del');
        await shot('11-startup-remove-confirm', {dialog : `移出启动项：${item}`});
        await closeDialog();

        await page.click('.nav-btn[data-view="settings"]');
        await page.evaluate(() => document.querySelector('#content').scrollTo(0, 10000));
        await shot('12-settings-bottom', {view : 'settings'});
        await page.click('#btnUpdateHelp');
        await shot('13-settings-update-help', {dialog : '怎么配置更新源'});
        await closeDialog();
        await page.click('#btnIgnore');
        await page.fill('#ignoreText', 'D:\\Games\\Old\nHKEY_CURRENT_USER\\Software\\Old');
        await shot('14-settings-ignore-list', {dialog : '忽略列表'});
        await closeDialog();
        await page.click('#btnClearHis');
        await shot('15-settings-clear-history', {dialog : '清空卸载历史'});
        await closeDialog();
        await page.evaluate(() => {
            window.appDebug.demoAnswers.set('check_update',
                                            () => ({
                                                hasUpdate : true,
                                                current : '2.0.0',
                                                latest : '2.1.0',
                                                url : 'https://updates.example/PimbelClean-2.1.0.exe',
                                                notes : '修复若干问题\n界面细节调整',
                                            }));
        });
        await page.click('#btnUpdate');
        await page.waitForSelector('.dlg .confirm-msg');
        await shot('16-update-offer', {dialog : '发现新版本 v2.1.0'});
        assert.deepEqual(problems, []);
        await page.close();
    });
