// The page for people without a mouse or with a screen reader (demo mode): axe-core's WCAG 2.1 A
// and AA rules and the contrast of every visible text over every view and dialog, in both themes, the
// keyboard-only journey, the list keys, Escape and focus return, the Tab order, and the focus rings
// (screenshots under build/screenshots/).

import assert from 'node:assert/strict';
import {mkdir} from 'node:fs/promises';
import {after, before, test} from 'node:test';

import {
    axeViolations,
    chooseTheme,
    contrastFailures,
    holdDemoScan,
    releaseDemoScan,
    SHOT_DIR,
    startDemo,
    waitToast
} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const focused = (page) => page.evaluate(() => {
    const el = document.activeElement;
    if (el === document.body)
        return 'body';
    return el.id || el.dataset.dact || el.dataset.view || el.textContent.trim() ||
           el.getAttribute('aria-label') || `${el.tagName}.${el.className}`;
});
const dialogShown = (page) => page.$eval('#modalRoot', (r) => !r.hidden);
const selectedName = (page) => page.evaluate(() => {
    const s = window.appDebug.state.sel;
    return window.appDebug.programs.find((p) => p.id === s)?.name ?? null;
});

/** Counts every pointer and mouse event the page sees, from now on. */
const countMouse = (page) => page.evaluate(() => {
    window.__mouse = 0;
    for (const type of ['pointerdown', 'pointerup', 'pointermove', 'mousedown', 'mouseup', 'mousemove'])
        window.addEventListener(type, () => window.__mouse++, true);
});

for (const theme of ['light', 'dark'])
    test(`axe and the contrast check find no WCAG 2.1 A or AA violation in any view or dialog (${theme})`,
         async () => {
             const {page, problems} = await demo.open();
             await chooseTheme(page, theme);
             assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme);
             const found = [];
             const audit = async (where) => {
                 for (const v of await axeViolations(page))
                     found.push(`${where}: ${v}`);
                 for (const v of await contrastFailures(page))
                     found.push(`${where}: contrast ${v}`);
             };
             const closeDialog = () => page.keyboard.press('Escape');

             await audit('list');
             await page.hover('#rows .row:nth-child(3)');
             await audit('list, a row under the pointer');
             await page.click('#btnBatch');
             await page.click('#rows .row:nth-child(2)');
             await audit('list in batch mode');
             await page.click('#btnBatch');
             for (const view of ['startup', 'leftover', 'settings']) {
                 await page.click(`.nav-btn[data-view="${view}"]`);
                 await audit(`${view} view`);
             }
             await page.click('.nav-btn[data-view="leftover"]');
             await page.click('.lo-grp:nth-child(3) .lo-ghead .pname');
             await audit('leftover view, a group open');
             await page.click('.nav-btn[data-view="settings"]');

             // Dialogs of the settings view and the startup view.
             await page.click('#btnIgnore');
             await audit('ignore-list editor');
             await closeDialog();
             await page.click('#btnUpdateHelp');
             await audit('update help');
             await closeDialog();
             await page.click('#btnClearHis');
             await audit('clear-history confirmation');
             await closeDialog();
             await page.evaluate(() => window.appDebug.demoAnswers.set(
                                     'check_update', () => ({
                                                         hasUpdate : true,
                                                         current : '2.0.0',
                                                         latest : '2.1.0',
                                                         url : 'https://updates.example/x.exe',
                                                         notes : '修复若干问题',
                                                     })));
             await page.click('#btnUpdate');
             await page.waitForSelector('.dlg .confirm-msg');
             await audit('update offer');
             await closeDialog();
             // A toast, measured once it has slid in and before it fades.
             await page.click('[data-setting="saveHistory"]');
             await page.waitForSelector('.toast:not(.out)');
             await page.waitForFunction(
                 () => document.getAnimations().every((a) => a.effect.getTiming().iterations === Infinity ||
                                                             a.playState !== 'running'));
             for (const v of await contrastFailures(page))
                 found.push(`toast: contrast ${v}`);
             await page.click('.nav-btn[data-view="startup"]');
             await page.click('.st-row:first-child [data-del]');
             await audit('startup removal confirmation');
             await closeDialog();

             // The forced flow's confirmation with its preview.
             await page.click('.nav-btn[data-view="all"]');
             await page.click('#rows .row:has-text("7-Zip")');
             await page.click('[data-dact="force"]');
             await page.waitForSelector('#fpOpts:not([hidden])');
             await audit('forced confirmation');
             await closeDialog();

             // The standard flow: confirmation, progress, scan, leftover list, cleaning question, result,
             // history.
             await holdDemoScan(page);
             await page.click('[data-dact="uninstall"]');
             await audit('uninstall confirmation');
             await page.click('[data-act="startProgress"]');
             await page.waitForSelector('#plog .log-line');
             await audit('progress');
             await page.waitForSelector('text=正在扫描残留文件与注册表项…', {timeout : 10000});
             await audit('leftover scan');
             await releaseDemoScan(page);
             await page.waitForSelector('#stepItems');
             await audit('leftover list');
             await page.click('#stepClean');
             await audit('cleaning confirmation');
             await page.click('[data-confirm="yes"]');
             await page.waitForSelector('.figs');
             await audit('result');
             // A history long enough to scroll.
             await page.evaluate(
                 () => window.appDebug.demoAnswers.set(
                     'list_history',
                     () => Array.from({length : 30}, (_, i) => ({
                                                         name : `程序 ${i}`,
                                                         publisher : '',
                                                         uninstalledAt : '2026-01-02T03:04:05Z',
                                                         leftoverCleaned : i % 2 === 0,
                                                     }))));
             await page.click('[data-act="showHistory"]');
             assert.equal(await page.$$eval('.hist-row', (rows) => rows.length), 30);
             await audit('history');

             assert.deepEqual(found, []);
             assert.deepEqual(problems, []);
         });

test('keyboard only: find a program, uninstall it, confirm, and close the result', async () => {
    const {page, problems} = await demo.open();
    await page.evaluate(() => { window.appDebug.settings.autoScanLeftover = false; });
    await countMouse(page);
    const kb = page.keyboard;

    await kb.press('Control+f');
    assert.equal(await focused(page), 'q');
    await kb.type('7-zip');
    await kb.press('ArrowDown'); // from the search box into the results
    assert.equal(await focused(page), 'rows');
    await kb.press('Enter');
    assert.equal(await selectedName(page), '7-Zip 24.08 (x64)');
    assert.equal(await text(page, '#detail .dt-name'), '7-Zip 24.08 (x64)');

    await kb.press('Delete');
    assert.equal(await text(page, '.dlg-title'), '卸载 7-Zip 24.08 (x64)');
    assert.equal(await focused(page), '取消', 'a confirmation opens on its safe button');
    await kb.press('Tab');
    assert.equal(await focused(page), '开始卸载');
    await kb.press('Enter');
    assert.equal(await text(page, '#realTitle'), '正在卸载 7-Zip 24.08 (x64)');
    assert.equal(await focused(page), '后台运行', 'it holds focus while the run goes on');

    await page.waitForSelector('.figs', {timeout : 20000});
    assert.equal(await text(page, '.dlg-title'), '「7-Zip 24.08 (x64)」卸载完成');
    assert.equal(await focused(page), '完成');
    await kb.press('Enter');
    assert.equal(await dialogShown(page), false);
    await waitToast(page, '已卸载「7-Zip 24.08 (x64)」（演示）');
    assert.ok(!(await page.evaluate(() => window.appDebug.programs.some((p) => p.name.startsWith('7-Zip')))));
    assert.equal(await focused(page), 'rows', 'focus is back on the list the flow started from');

    assert.equal(await page.evaluate(() => window.__mouse), 0);
    assert.deepEqual(problems, []);
});

test('list keys: arrows, Home, End and pages move the selection through a long list; letters jump',
     async () => {
         const {page, problems} = await demo.open();
         // 2,000 programs named P0000…P1999 in the order listed (no dates: the sort keeps list order).
         await page.evaluate(() => window.appDebug.loadPrograms(
                                 Array.from({length : 2000}, (_, i) => ({
                                                                 id : `hkcu:p${i}`,
                                                                 name : `P${String(i).padStart(4, '0')}`,
                                                                 estimatedSizeKb : 1024,
                                                             }))));
         await page.focus('#rows');
         const kb = page.keyboard;
         const activeRow = () => page.evaluate(() => {
             const rows = document.getElementById('rows');
             const row = document.getElementById(rows.getAttribute('aria-activedescendant'));
             const box = row.getBoundingClientRect();
             const view = document.getElementById('content').getBoundingClientRect();
             return {
                 name : row.querySelector('.pname').textContent,
                 inView : box.top >= view.top && box.bottom <= view.bottom
             };
         });

         assert.equal(await selectedName(page), 'P0000');
         await kb.press('ArrowDown');
         await kb.press('ArrowDown');
         assert.equal(await selectedName(page), 'P0002');
         await kb.press('ArrowUp');
         assert.equal(await selectedName(page), 'P0001');
         await kb.press('End');
         assert.equal(await selectedName(page), 'P1999');
         assert.deepEqual(await activeRow(page), {name : 'P1999', inView : true});
         await kb.press('PageUp');
         const up = await selectedName(page);
         assert.ok(up < 'P1999' && up > 'P1980', up);
         assert.deepEqual(await activeRow(page), {name : up, inView : true});
         await kb.press('Home');
         assert.deepEqual(await activeRow(page), {name : 'P0000', inView : true});
         await kb.press('PageDown');
         assert.deepEqual(await activeRow(page), {name : await selectedName(page), inView : true});
         assert.equal(await text(page, '#detail .dt-name'), await selectedName(page));

         // Letters typed together name the program; the same letter again goes on to the next one.
         await kb.type('p150');
         assert.equal(await selectedName(page), 'P1500');
         assert.deepEqual(await activeRow(page), {name : 'P1500', inView : true});
         await page.waitForTimeout(900); // the typed letters expire
         await kb.press('p');
         assert.equal(await selectedName(page), 'P1501');

         // Batch mode: arrows move without selecting, Space ticks, Enter shows the row in the drawer.
         await page.click('#btnBatch');
         await page.focus('#rows');
         await kb.press('ArrowDown');
         assert.equal(await selectedName(page), 'P1501');
         await kb.press(' ');
         assert.deepEqual(await page.evaluate(() => [...window.appDebug.state.checked]), [ 'hkcu:p1502' ]);
         assert.equal(await text(page, '#bkCount'), '1');
         assert.equal(await page.getAttribute('#rows', 'aria-multiselectable'), 'true');
         assert.equal(await page.$eval('#rows .row.cur', (r) => r.getAttribute('aria-selected')), 'true');
         await kb.press('Enter');
         assert.equal(await selectedName(page), 'P1502');
         assert.deepEqual(problems, []);
     });

test('startup and leftover lists: one tab stop each, Space works the switch and the box', async () => {
    const {page, problems} = await demo.open();
    const kb = page.keyboard;
    await page.click('.nav-btn[data-view="startup"]');
    await page.focus('#btnStartupScan');
    await kb.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '0');
    await kb.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '1');
    const second = await page.evaluate(() => window.appDebug.startup[1]);
    await kb.press(' ');
    await waitToast(page, `已${second.enabled ? '禁用' : '启用'}「${second.name}」的自动启动（演示）`);
    assert.equal(await page.evaluate(() => window.appDebug.startup[1].enabled), !second.enabled);
    // The view was drawn again; focus stayed on the row, and the list is still one tab stop.
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '1');
    assert.equal(await page.$$eval('#startupRows [tabindex="0"]', (els) => els.length), 1);
    await kb.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.switch), '1');
    await kb.press('Delete');
    assert.equal(await text(page, '.dlg-title'), `移出启动项：${second.name}`);
    await kb.press('Escape');
    assert.equal(await dialogShown(page), false);

    await page.click('.nav-btn[data-view="leftover"]');
    await page.focus('#loAll');
    await kb.press('Tab');
    const firstGroup = () => page.evaluate(() => window.appDebug.leftovers[0]);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.group), '0');
    const open = (await firstGroup()).open;
    await kb.press(open ? 'ArrowLeft' : 'ArrowRight');
    assert.equal((await firstGroup()).open, !open);
    await kb.press(open ? 'ArrowRight' : 'ArrowLeft');
    await kb.press(open ? 'Enter' : 'ArrowRight');
    await kb.press(open ? 'Enter' : 'ArrowDown');
    if (open)
        await kb.press('ArrowDown');
    const item = await page.evaluate(() => document.activeElement.dataset.item);
    assert.equal(item, (await firstGroup()).items[0].id);
    const ticked = () => page.evaluate((id) => window.appDebug.state.loChecked.has(id), item);
    const before = await ticked();
    await kb.press(' ');
    assert.equal(await ticked(), !before);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.item), item);
    // "忽略" is reached from its row, and Enter works it.
    await kb.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.ignore), item);
    await kb.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.item), item);
    await kb.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.group), '0');
    await kb.press('ArrowRight'); // open again
    await kb.press('ArrowDown');
    await kb.press('ArrowRight');
    await kb.press('Enter');
    await waitToast(page, '已加入忽略列表：');
    assert.ok(!(await firstGroup()).items.some((it) => it.id === item));
    assert.deepEqual(problems, []);
});

test('Escape closes each dialog as its × does, and focus returns to what opened it', async () => {
    const {page, problems} = await demo.open();
    const kb = page.keyboard;
    const toasts = () => page.$$eval('#toastWrap .toast', (els) => els.map((e) => e.textContent.slice(1)));

    // The uninstall confirmation: the common close, with its toast; back to the list.
    await page.focus('#rows');
    await kb.press('Delete');
    await kb.press('Escape');
    assert.equal(await dialogShown(page), false);
    await waitToast(page, '已取消操作');
    assert.equal(await focused(page), 'rows');

    // The drawer's button opens the forced flow; Tab and Shift+Tab stay inside the dialog.
    await page.click('#rows .row:has-text("7-Zip")');
    await page.focus('[data-dact="force"]');
    await kb.press('Enter');
    await page.waitForSelector('#fpOpts:not([hidden])');
    const inside = [];
    for (let i = 0; i < 12; i++) {
        await kb.press(i < 6 ? 'Tab' : 'Shift+Tab');
        inside.push(
            await page.evaluate(() => document.getElementById('modalRoot').contains(document.activeElement)));
    }
    assert.deepEqual(inside, Array(12).fill(true));
    await kb.press('Escape');
    assert.equal(await dialogShown(page), false);
    assert.equal(await focused(page), 'force');

    // Settings: the update help hides without a toast, the ignore-list editor cancels.
    await page.click('.nav-btn[data-view="settings"]');
    await page.$eval('#toastWrap', (w) => w.replaceChildren());
    await page.focus('#btnUpdateHelp');
    await kb.press('Enter');
    assert.equal(await text(page, '.dlg-title'), '怎么配置更新源');
    assert.equal(await focused(page), '复制示例');
    await kb.press('Escape');
    assert.equal(await dialogShown(page), false);
    assert.equal(await focused(page), 'btnUpdateHelp');
    assert.deepEqual(await toasts(), []);
    await page.focus('#btnIgnore');
    await kb.press('Enter');
    assert.equal(await focused(page), 'ignoreText');
    await kb.press('Escape');
    assert.equal(await focused(page), 'btnIgnore');

    // A confirmation answers "取消" to Escape.
    await page.focus('#btnClearHis');
    await kb.press('Enter');
    assert.equal(await text(page, '.dlg-title'), '清空卸载历史');
    assert.equal(await focused(page), '取消');
    await kb.press('Escape');
    assert.equal(await dialogShown(page), false);
    assert.equal(await focused(page), 'btnClearHis');
    assert.deepEqual(problems, []);
});

test('Tab goes through the frame in reading order, the program list being one stop', async () => {
    const {page, problems} = await demo.open();
    const order = [];
    for (let i = 0; i < 22; i++) {
        await page.keyboard.press('Tab');
        order.push(await focused(page));
    }
    assert.deepEqual(order, [
        'winMin',     'winMax',  'winClose', 'spaceGo',   'all',       'recent', 'large', 'system',
        'store',      'startup', 'leftover', 'settings',  'btnUpdate', 'q',      'sort',  'btnBatch',
        'btnRefresh', 'rows',    'sbGo',     'uninstall', 'force',     'open'
    ]);
    assert.deepEqual(problems, []);
});

test('focus rings show for the keyboard only: a row, a switch and a dialog button', async () => {
    const {page, problems} = await demo.open();
    await mkdir(SHOT_DIR, {recursive : true});
    const ring = (sel) => page.$eval(sel, (e) => {
        const s = getComputedStyle(e);
        return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}`;
    });
    const accent = await page.evaluate(() => {
        const probe = document.createElement('span');
        probe.style.color = 'var(--focus)';
        document.body.append(probe);
        const c = getComputedStyle(probe).color;
        probe.remove();
        return c;
    });
    const shown = `solid 2px ${accent}`;

    // A row: the list holds focus, the keyboard's row carries the ring; a click shows none.
    await page.click('#rows .row:nth-child(3)');
    assert.notEqual(await ring('#rows .row.cur'), shown);
    await page.keyboard.press('ArrowDown');
    assert.equal(await ring('#rows .row.cur'), shown);
    await page.screenshot(
        {path : `${SHOT_DIR}focus-row.png`, clip : {x : 214, y : 100, width : 748, height : 260}});

    // A switch of the settings view.
    await page.click('.nav-btn[data-view="settings"]');
    await page.click('[data-setting="saveHistory"]');
    assert.notEqual(await ring('[data-setting="saveHistory"]'), shown);
    await page.focus('#setAutostart');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'setAutostart');
    assert.equal(await ring('#setAutostart'), shown);
    const sw = await page.$eval('#setAutostart', (e) => {
        const r = e.closest('.set-row').getBoundingClientRect();
        return {x : r.x - 8, y : r.y, width : r.width + 16, height : r.height};
    });
    await page.screenshot({path : `${SHOT_DIR}focus-switch.png`, clip : sw});

    // A dialog button, reached by Tab inside the dialog.
    await page.focus('#btnClearHis');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.confirm), 'yes');
    assert.equal(await ring('[data-confirm="yes"]'), shown);
    const dlg = await page.$eval('.dlg', (e) => {
        const r = e.getBoundingClientRect();
        return {x : r.x, y : r.y, width : r.width, height : r.height};
    });
    await page.screenshot({path : `${SHOT_DIR}focus-dialog-button.png`, clip : dlg});
    await page.keyboard.press('Escape');
    assert.deepEqual(problems, []);
});
