// The page against a back end process (PIMBEL_DEVHOST, a shell command speaking one JSON message
// per line), with its files served from that process's asset answers on the virtual origin.

import assert from 'node:assert/strict';
import {execSync} from 'node:child_process';
import {after, before, test} from 'node:test';

import {fmtMB} from '../../ui/lib/format.js';

import {axeViolations, launchBrowser, openLiveApp, rowNames, toastTexts, waitToast} from './harness.mjs';

const DEVHOST = process.env.PIMBEL_DEVHOST;
const skip = DEVHOST ? false : 'PIMBEL_DEVHOST is not set: no back end to talk to, live-mode tests skipped';

let browser;
before(async () => {
    if (!skip)
        browser = await launchBrowser({still : true});
});
after(async () => { await browser?.close(); });

/** A fresh back end and page; waits until start-up reached the settings and the window controls. */
async function openApp(override) {
    const app = await openLiveApp(browser.context, DEVHOST, {
        override,
        ready : ({sent}) => waitFor(() => sent.some((r) => r.msg.cmd === 'is_elevated') &&
                                          sent.every((r) => r.answer || r.msg.cmd !== 'list_programs')),
    });
    return {...app, cmds : () => app.sent.map((r) => r.msg.cmd)};
}

/** Both back ends list seeded programs; none means the seeding failed, not a pass. */
function assertSeeded(programs) {
    assert.ok(Array.isArray(programs) && programs.length > 0,
              'the back end lists no program: seeding failed');
}

async function waitFor(pred, ms = 20000) {
    const end = Date.now() + ms;
    while (!pred()) {
        if (Date.now() > end)
            throw new Error('timed out waiting');
        await new Promise((r) => setTimeout(r, 25));
    }
}

test('start-up runs in order and the rows equal list_programs', {skip}, async () => {
    const app = await openApp();
    const {page} = app;
    try {
        const programs = await app.backend.command('list_programs');
        // The page asks for the system drive after its window controls: wait for that too.
        await waitFor(() => app.sent.some((r) => r.msg.cmd === 'disk_info' && r.msg.args.drive === null));
        const order = app.cmds();
        assert.equal(order[0], 'list_programs');
        assert.ok(order.indexOf('get_settings') > 0 &&
                      order.indexOf('get_settings') < order.indexOf('is_elevated'),
                  order.join());
        assert.ok(app.sent.some((r) => r.msg.cmd === 'disk_info' && r.msg.args.drive === null),
                  'system drive asked');

        assertSeeded(programs);
        await page.waitForFunction((n) => document.querySelectorAll('#rows .row').length === n,
                                   programs.length);
        const rows = await page.$$eval(
            '#rows .row',
            (els) => els.map((r) => [r.dataset.id, r.querySelector('.pname').textContent,
                                     r.querySelector('.n2').textContent]),
        );
        const want =
            programs.map((p) => [p.id, p.name, `${p.publisher || '未知发布者'} · v${p.version || '—'}`]);
        const byId = (a, b) => (a[0] < b[0] ? -1 : 1);
        assert.deepEqual(rows.sort(byId), want.sort(byId));
        // PIMBEL_SEEDED_NAMES: the names the back end's registry was seeded with, as a JSON array.
        if (process.env.PIMBEL_SEEDED_NAMES) {
            assert.deepEqual(rows.map((r) => r[1]).sort(),
                             JSON.parse(process.env.PIMBEL_SEEDED_NAMES).sort());
        }
        assert.equal(await page.textContent('#cntAll'), String(programs.length));

        const elevated = await app.backend.command('is_elevated');
        assert.equal(await page.textContent('#adminPill'), elevated ? '管理员模式' : '普通权限 · 点击提权');
        assert.deepEqual(app.problems, []);
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('axe finds no WCAG 2.1 A or AA violation in the live list', {skip}, async () => {
    const app = await openApp();
    const {page} = app;
    assertSeeded(await rowNames(page));
    // Sizes and icons patch the rows meanwhile; the audit takes the list as loading left it.
    await waitToast(page, '已完成');
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(app.problems, []);
    await app.backend.close();
    await page.close();
});

test('background sizes and icons patch rows, within 3 and 4 requests at a time', {skip}, async () => {
    const app = await openApp();
    const {page} = app;
    try {
        const programs = await app.backend.command('list_programs');
        assertSeeded(programs);
        await waitToast(page, `已完成 ${programs.length} 个程序的磁盘占用统计`);
        await waitFor(() => app.sent.filter((r) => r.msg.cmd === 'get_program_icon').every((r) => r.answer));
        assert.ok(app.maxInFlight.compute_size <= 3,
                  `compute_size in flight: ${app.maxInFlight.compute_size}`);
        assert.ok(app.maxInFlight.get_program_icon <= 4,
                  `icons in flight: ${app.maxInFlight.get_program_icon}`);
        const sizes = app.sent.filter((r) => r.msg.cmd === 'compute_size');
        assert.equal(sizes.length, programs.length);
        assert.ok(
            app.sent.filter((r) => r.msg.cmd === 'get_program_icon').every((r) => r.msg.args.size === 64));

        const cells = await page.$$eval(
            '#rows .row',
            (els) => Object.fromEntries(els.map((r) => [r.dataset.id,
                                                        [
                                                            r.querySelector('.c-size').textContent,
                                                            r.querySelector('.pico').getAttribute('src')
                                                        ]])),
        );
        for (const r of sizes) {
            const p = programs.find((x) => x.id === r.msg.args.id);
            const bytes = r.answer.ok ? r.answer.result : 0;
            const mb = bytes > 0 ? bytes / 1048576 : p.estimatedSizeKb / 1024;
            assert.equal(cells[p.id][0], mb > 0 ? fmtMB(mb) : '计算中…', p.name);
        }
        for (const r of app.sent.filter((x) => x.msg.cmd === 'get_program_icon')) {
            const url = r.answer.ok && typeof r.answer.result === 'string' ? r.answer.result : null;
            if (url && url.startsWith('data:image/'))
                assert.equal(cells[r.msg.args.id][1], url);
            else
                assert.equal(cells[r.msg.args.id][1], null);
        }
        // Badges follow measured sizes: "large" counts what the rows now show as GB.
        const large = await page.$$eval('#rows .row .c-size.big', (e) => e.length);
        assert.equal(await page.textContent('#cntLarge'), String(large));
    } finally {
        await page.close();
        await app.backend.close();
    }
});

// PIMBEL_EDIT_PROGRAMS, when set, is a shell command taking "add" or "remove" that registers or
// takes away the program "刷新后出现的程序" in the back end's registry.
const EDIT = process.env.PIMBEL_EDIT_PROGRAMS;
const editPrograms = (how) => execSync(`${EDIT} ${how}`, {stdio : 'inherit'});
const ADDED = '刷新后出现的程序';

test('F5 scans again and shows what changed meanwhile', {skip}, async () => {
    const app = await openApp();
    const {page} = app;
    try {
        const count = () => app.cmds().filter((c) => c === 'list_programs').length;
        assert.equal(count(), 1);
        if (EDIT) {
            assert.ok(!(await rowNames(page)).includes(ADDED));
            editPrograms('add');
        }
        await page.keyboard.press('F5');
        const n = (await app.backend.command('list_programs')).length;
        await waitToast(page, `已发现 ${n} 个程序`);
        assert.equal(count(), 2);
        if (EDIT) {
            await page.waitForFunction((name) => [...document.querySelectorAll('#rows .row .pname')].some(
                                           (e) => e.textContent === name),
                                       ADDED);
            assert.equal(await page.textContent('#cntAll'), String(n));
        }
    } finally {
        if (EDIT)
            editPrograms('remove');
        await page.close();
        await app.backend.close();
    }
});

test('a failing package listing stays out of the toasts and is told in the store view', {skip}, async () => {
    const app = await openApp(
        (msg) => (msg.cmd === 'list_store_apps' ? {ok : false, error : 'PowerShell 退出码 97'} : null));
    const {page} = app;
    try {
        const programs = await app.backend.command('list_programs');
        assertSeeded(programs);
        await waitToast(page, `已完成 ${programs.length} 个程序的磁盘占用统计`);
        assert.ok(app.cmds().includes('list_store_apps'));
        assert.ok(!(await toastTexts(page)).some((t) => t.includes('应用商店')),
                  (await toastTexts(page)).join());
        await page.click('.nav-btn[data-view="store"]');
        assert.equal(await page.textContent('#rows .empty'), '应用商店应用读取失败：PowerShell 退出码 97');
        await page.click('.nav-btn[data-view="all"]');
        assert.equal(await page.$$eval('#rows .row', (r) => r.length), programs.length);
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('a failing list_programs is reported and start-up goes on', {skip}, async () => {
    const app = await openApp((msg) => (msg.cmd === 'list_programs'
                                            ? {ok : false, error : '注册表读取失败：拒绝访问。 (os error 5)'}
                                            : null));
    const {page} = app;
    try {
        await waitToast(page, '程序列表扫描失败：注册表读取失败：拒绝访问。 (os error 5)');
        assert.ok(app.cmds().includes('get_settings'));
        assert.equal(await page.$$eval('#rows .row', (r) => r.length), 0);
        assert.match(await page.textContent('#detail'), /选择左侧的程序/);
        assert.equal(await page.textContent('#sbLeft'), '共 0 个程序 · 合计占用 0 MB');
        assert.ok(!app.cmds().includes('compute_size'), 'no loading without programs');
        // A failing refresh keeps the (empty) list and says why.
        await page.keyboard.press('F5');
        await waitToast(page, '扫描失败：注册表读取失败');
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('window buttons and the title bar send their window messages', {skip}, async () => {
    const app = await openApp();
    const {page} = app;
    try {
        const allWindowMsgs = () => app.sent.map((r) => r.msg.window).filter(Boolean);
        // The theme's message tells the window the saved choice once the settings are loaded.
        const windowMsgs = () => allWindowMsgs().filter((w) => !w.startsWith('theme'));
        await page.click('#winMin');
        await page.click('#winMax');
        await page.mouse.move(640, 20); // empty part of the title bar
        await page.mouse.down();
        await page.mouse.up();
        await page.dispatchEvent('#winMax', 'mousedown', {button : 0}); // a button never drags
        await page.dispatchEvent('#winMin', 'dblclick');
        await page.dispatchEvent('.tb-title', 'dblclick');
        await page.click('#winClose');
        await waitFor(() => windowMsgs().length >= 5);
        // The press and double click on buttons send nothing.
        assert.deepEqual(windowMsgs(),
                         [ 'minimize', 'toggleMaximize', 'startDragging', 'toggleMaximize', 'close' ]);
        assert.deepEqual(allWindowMsgs().filter((w) => w.startsWith('theme')), [ 'themeLight' ]);
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('without elevation the pill offers a restart, and a failed restart is reported', {skip}, async () => {
    const refusal = '无法以管理员身份重新启动：操作已被用户取消。 (os error 1223)';
    const app = await openApp((msg) => {
        if (msg.cmd === 'is_elevated')
            return {ok : true, result : false};
        if (msg.cmd === 'restart_as_admin')
            return {ok : false, error : refusal};
        return null;
    });
    const {page} = app;
    try {
        await page.waitForFunction(() => document.getElementById('adminPill').textContent ===
                                         '普通权限 · 点击提权');
        assert.equal(await page.getAttribute('#adminPill', 'title'),
                     '以管理员身份重新启动（卸载系统级程序需要）');
        await page.click('#adminPill');
        await waitToast(page, refusal);
        // The pill is not a drag handle.
        assert.ok(!app.sent.some((r) => r.msg.window === 'startDragging'));
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('the drawer shows the selected program and opens its folder', {skip}, async () => {
    // Opening Explorer is answered here so no real window opens.
    const app = await openApp((msg) => (msg.cmd === 'open_in_explorer' ? {ok : true, result : null} : null));
    const {page} = app;
    try {
        const programs = await app.backend.command('list_programs');
        assertSeeded(programs);
        const rowIds = await page.$$eval('#rows .row', (els) => els.map((r) => r.dataset.id));
        const id = rowIds[rowIds.length > 1 ? 1 : 0];
        await page.click(`#rows .row:nth-child(${rowIds.indexOf(id) + 1})`);
        const p = programs.find((x) => x.id === id);
        assert.equal(await page.textContent('#detail .dt-name'), p.name);
        assert.equal(await page.textContent('#detail .dt-pub'), p.publisher || '未知发布者');
        const facts = await page.$$eval(
            '#detail .fact', (els) => Object.fromEntries(
                                 els.map((f) => [f.children[0].textContent, f.children[1].textContent])));
        assert.equal(facts['版本'], p.version || '—');
        assert.equal(facts['安装日期'], p.installDate || '—');
        const letter = /^([A-Za-z]):[\\/]/.exec(p.installLocation)?.[1]?.toUpperCase() ?? null;
        const asked = () =>
            app.sent.find((r) => r.msg.cmd === 'disk_info' && r.msg.args.drive === letter && r.answer);
        await waitFor(asked);
        const disk = asked()?.answer.result;
        // Every program of both back ends lives on C: or names no folder (the system drive).
        assert.ok(disk && disk.total > 0, `disk_info answered ${JSON.stringify(disk)} for ${letter}`);
        const name = disk.system ? `系统盘 ${disk.drive}` : `${disk.drive} 盘 · 所选程序`;
        await page.waitForFunction((n) => document.getElementById('driveName').textContent === n, name);
        assert.equal(await page.textContent('#drivePct'), `${Math.round((disk.used / disk.total) * 100)}%`);
        await page.click('[data-dact="open"]');
        const path = p.installLocation || p.iconSource.replace(/[\\/][^\\/]*$/, '');
        if (path) {
            await waitToast(page, `已在资源管理器中打开：${path}`);
            assert.deepEqual(app.sent.find((r) => r.msg.cmd === 'open_in_explorer').msg.args, {path});
        } else {
            await waitToast(page, '该程序未提供安装目录');
        }
        const toasts = await toastTexts(page);
        assert.ok(!toasts.some((t) => t.includes('（演示）')), 'no demo wording inside the shell');
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('a failing scan_all_leftovers shows its error in the leftover view, never the empty state', {skip},
     async () => {
         // Both scans are answered here: a drive scan has no place in this test's prefix.
         let scan = () => ({ok : false, error : '无法枚举固定磁盘：设备未就绪。 (os error 21)'});
         const app = await openApp((msg) => (msg.cmd === 'scan_all_leftovers' ? scan() : null));
         const {page} = app;
         const clearToasts = () =>
             page.evaluate(() => document.getElementById('toastWrap').replaceChildren());
         try {
             await clearToasts();
             await page.click('.nav-btn[data-view="leftover"]');
             await waitToast(page, '残留扫描失败：无法枚举固定磁盘：设备未就绪。 (os error 21)');
             const rows = await page.textContent('#loRows');
             assert.match(rows, /残留扫描失败/);
             assert.match(rows, /无法枚举固定磁盘：设备未就绪。 \(os error 21\)/);
             for (const clean of ['暂无可清理的残留', '尚未扫描'])
                 assert.ok(!rows.includes(clean), rows);
             assert.ok(!(await toastTexts(page)).some((t) => t.startsWith('扫描完成')));
             assert.equal(await page.textContent('#loScanTime'), '尚未扫描');
             assert.equal(await page.textContent('#sbRight'), '残留扫描失败');
             assert.equal(await page.textContent('#btnRescan'), '重新扫描');

             // "重新扫描" stays and works once the back end answers.
             scan = () => ({
                 ok : true,
                 result : [ {
                     id : 'shortcuts',
                     kind : 'shortcuts',
                     name : '无效快捷方式',
                     uninstalledAt : '',
                     sizeKb : 2,
                     fileCount : 1,
                     regCount : 0,
                     items : [ {
                         id : 'fs|C:\\Users\\u\\Desktop\\gone.lnk',
                         kind : 'file',
                         path : 'C:\\Users\\u\\Desktop\\gone.lnk',
                         sizeKb : 2,
                         count : 1,
                         confidence : 'low'
                     } ],
                 } ],
             });
             await page.click('#btnRescan');
             await waitToast(page, '扫描完成，发现 1 项可清理的残留');
             assert.equal(await page.$$eval('.lo-failed, .lo-error', (e) => e.length), 0);
             assert.equal(await page.textContent('#loScanTime'), '刚刚');
             assert.equal(app.cmds().filter((c) => c === 'scan_all_leftovers').length, 2);
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });

test('tray notices: a scheduled scan\'s result opens in the leftover view, "扫描残留" starts a scan', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             const groups = [ {
                 id : 'hist:Zeta Quill',
                 kind : 'history',
                 name : 'Zeta Quill',
                 uninstalledAt : '',
                 sizeKb : 2048,
                 fileCount : 1,
                 regCount : 0,
                 items : [ {
                     id : 'f1',
                     kind : 'folder',
                     path : 'C:\\Program Files\\Zeta Quill',
                     sizeKb : 2048,
                     count : 1,
                     confidence : 'high',
                 } ],
             } ];
             // What the host posts when the scan's notification is clicked.
             await page.evaluate((g) => window.__pimbelDeliver({notice : 'leftovers', groups : g}), groups);
             await page.waitForSelector('#view-leftover:not([hidden]) .lo-grp');
             assert.equal(await page.textContent('#view-leftover .lo-grp .pname'), 'Zeta Quill（已卸载）');
             assert.equal(await page.textContent('#loSize'), '2 MB');
             assert.equal(await page.isChecked('input[data-item="f1"]'), true);
             assert.ok(!app.cmds().includes('scan_all_leftovers'),
                       'the result is shown as it came, not rescanned');

             await page.evaluate(() => window.__pimbelDeliver({notice : 'scanLeftovers'}));
             await waitFor(() => app.cmds().includes('scan_all_leftovers'));
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });
