// The uninstall flows inside the shell (live transport), with the flow commands answered by a
// script in this file: what the page sends, in which order and with which arguments, and how it
// shows answers, failures and empty answers. The rest of the protocol goes to PIMBEL_DEVHOST.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchBrowser, openLiveApp, rowNames, toastTexts, waitToast} from './harness.mjs';

const DEVHOST = process.env.PIMBEL_DEVHOST;
const skip =
    DEVHOST ? false : 'PIMBEL_DEVHOST is not set: no back end to serve the page, live flow tests skipped';

let browser;
before(async () => {
    if (!skip)
        browser = await launchBrowser({still : true});
});
after(async () => { await browser?.close(); });

function program(id, name, {size = 0, loc = '', un = '', system = false, kind = 'unknown'} = {}) {
    return {
        id,
        name,
        publisher : 'Flow Soft',
        version : '1.0',
        installDate : '2024-01-02',
        installLocation : loc,
        uninstallString : un,
        quietUninstallString : '',
        estimatedSizeKb : size,
        hive : id.slice(0, id.indexOf(':')),
        iconSource : '',
        iconIndex : 0,
        system,
        installerKind : kind,
    };
}

const PROGRAMS = [
    program(
        'hkcu:Alpha', 'Alpha 编辑器',
        {size : 204800, loc : 'C:\\Apps\\Alpha', un : '"C:\\Apps\\Alpha\\uninstall.exe" /S', kind : 'nsis'}),
    program('hkcu:Beta', 'Beta 播放器',
            {size : 10240, loc : 'C:\\Apps\\Beta', un : 'C:\\Apps\\Beta\\un.exe'}),
    program('hkcu:Gamma', 'Gamma', {
        size : 2048,
        loc : 'C:\\Apps\\Gamma',
        un : 'MsiExec.exe /I{6F1C2B7A-3D4E-4F50-9A61-7B8C9D0E1F23}',
        kind : 'msi'
    }),
];

const ITEMS = [
    {
        id : 'f1',
        kind : 'folder',
        path : 'C:\\Users\\u\\AppData\\Roaming\\Alpha',
        sizeKb : 2048,
        count : 12,
        confidence : 'high'
    },
    {id : 'r1', kind : 'reg', path : 'HKCU\\Software\\Alpha', sizeKb : 0, count : 4, confidence : 'high'},
    {id : 'f2', kind : 'folder', path : 'C:\\ProgramData\\Alpha', sizeKb : 64, count : 1, confidence : 'low'},
];

/**
 * Answers the flow commands from `script` (cmd → function of args answering a value, or throwing
 * a text to fail) and logs them; everything else goes to the back end.
 */
function scripted(script) {
    const calls = [];
    const override = async (msg) => {
        const fn = script[msg.cmd];
        if (!fn)
            return undefined;
        calls.push({cmd : msg.cmd, args : msg.args ?? {}});
        try {
            return {ok : true, result : (await fn(msg.args ?? {})) ?? null};
        } catch (err) {
            return {ok : false, error : String(err)};
        }
    };
    return {calls, override, cmds : () => calls.map((c) => c.cmd)};
}

const BASE = {
    list_programs : () => PROGRAMS,
    list_store_apps : () => [],
    get_settings : () => ({autoScanLeftover : true, createRestorePoint : true, forceConfirm : false}),
    record_uninstall : () => null,
    mark_history_cleaned : () => null,
    restart_as_admin : () => null,
};

async function openApp(script) {
    const s = scripted({...BASE, ...script});
    const app = await openLiveApp(browser.context, DEVHOST, {
        override : s.override,
        async ready({page}) {
            await page.waitForFunction(() => document.querySelectorAll('#rows .row').length === 3);
            await page.waitForFunction(() => document.getElementById('adminPill').textContent !== '');
        },
    });
    return {...app, ...s};
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));
const logLines = (page) =>
    page.$$eval('#plog .log-line', (ls) => ls.map((l) => l.textContent.replace(/^\[\d\d:\d\d:\d\d\] /, '')));

async function select(page, name) { await page.click(`#rows .row:has-text("${name}")`); }

test('standard journey: run, record, scan, restore point, clean, mark, history, finishClose', {skip},
     async () => {
         const history = [];
         const app = await openApp({
             run_uninstall : ({id}) =>
                 ({exitCode : 3, elapsedMs : 4321, command : 'x', killed : [ 'alpha.exe (PID 42)' ]}),
             record_uninstall : ({id}) => {
                 history.unshift({
                     name : 'Alpha 编辑器',
                     publisher : 'Flow Soft',
                     uninstalledAt : new Date().toISOString(),
                     leftoverCleaned : false,
                     id
                 });
             },
             scan_leftovers : () => ITEMS,
             create_restore_point : () => { throw '创建还原点需要管理员权限'; },
             clean_leftovers : ({ids}) =>
                 ids.map((id) => ({id, ok : true, freedKb : id === 'f1' ? 2048 : 0, error : ''})),
             mark_history_cleaned : () => { history[0].leftoverCleaned = true; },
             list_history : () => history,
         });
         const {page} = app;
         try {
             await select(page, 'Alpha 编辑器');
             await page.click('[data-dact="uninstall"]');
             await page.dblclick('[data-act="startProgress"]');
             await page.waitForSelector('#stepItems');
             assert.deepEqual(app.cmds().filter((c) => c === 'run_uninstall'), [ 'run_uninstall' ],
                              'one run for a double click');
             assert.deepEqual(app.calls.slice(app.cmds().indexOf('run_uninstall'))
                                  .map((c) => `${c.cmd} ${JSON.stringify(c.args)}`),
                              [
                                  'run_uninstall {"id":"hkcu:Alpha"}',
                                  'record_uninstall {"id":"hkcu:Alpha","cleaned":false}',
                                  'scan_leftovers {"id":"hkcu:Alpha"}',
                              ]);
             assert.deepEqual(await page.$$eval('#stepItems [data-item]', (els) => els.map((e) => e.checked)),
                              [ true, true, false ]);
             await page.click('#stepClean');
             await page.click('[data-confirm="yes"]');
             await page.waitForSelector('.figs');
             const after = app.calls.slice(app.cmds().indexOf('create_restore_point'));
             assert.deepEqual(after.map((c) => `${c.cmd} ${JSON.stringify(c.args)}`), [
                 'create_restore_point {"description":"澄岚 清理残留前"}',
                 'clean_leftovers {"ids":["f1","r1"],"program":"Alpha 编辑器"}',
                 'mark_history_cleaned {"name":"Alpha 编辑器","cleaned":true}',
             ]);
             await waitToast(page, '创建还原点需要管理员权限');
             assert.match(await text(page, '.fig:nth-child(3) b'), /^\d+\.\d s · 退出码 3$/);
             assert.equal(await text(page, '.fig b'), '202 MB'); // 200 MB removed + 2 MB cleaned
             await page.click('[data-act="showHistory"]');
             await page.waitForSelector('.hist-row');
             assert.equal(await text(page, '.dlg-sub'), '最近 1 条记录（最多保留 200 条）');
             assert.equal(await text(page, '.hist-row .chip'), '残留已清理');
             await page.click('.dlg-foot [data-act="historyClose"]');
             await waitToast(page, '已卸载「Alpha 编辑器」并清理残留');
             assert.deepEqual((await rowNames(page)).sort(), [ 'Beta 播放器', 'Gamma' ]);
             assert.ok(!(await toastTexts(page)).some((t) => t.includes('（演示）')));
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test('a batch of three stops at the second failure: first recorded, third never run, elevation offered',
     {skip}, async () => {
         const app = await openApp({
             run_uninstall : ({id}) => {
                 if (id === 'hkcu:Beta')
                     throw '卸载程序不存在：C:\\Apps\\Beta\\un.exe';
                 return {exitCode : 0, elapsedMs : 10, command : '', killed : []};
             },
         });
         const {page} = app;
         try {
             await page.click('#btnBatch');
             for (const name of ['Alpha 编辑器', 'Beta 播放器', 'Gamma'])
                 await page.click(`#rows .row:has-text("${name}") .rcb`);
             await page.click('#btnBatchGo');
             await page.click('[data-act="startProgress"]');
             await page.waitForSelector('.warn-box');
             assert.equal(await text(page, '.warn-box'), '卸载程序不存在：C:\\Apps\\Beta\\un.exe');
             assert.equal(await text(page, '#mStat'), '卸载未能完成');
             assert.equal(await text(page, '#realTitle'), '正在卸载 Beta 播放器（2/3）');
             const runs = app.calls.filter((c) => c.cmd === 'run_uninstall' || c.cmd === 'record_uninstall');
             assert.deepEqual(
                 runs.map((c) => `${c.cmd} ${c.args.id}`),
                 [ 'run_uninstall hkcu:Alpha', 'record_uninstall hkcu:Alpha', 'run_uninstall hkcu:Beta' ]);
             const log = await logLines(page);
             assert.equal(log[0], '启动 "C:\\Apps\\Alpha\\uninstall.exe" /S');
             assert.equal(log.at(-1), '卸载程序不存在：C:\\Apps\\Beta\\un.exe');
             await page.click('[data-act="restartElevated"]');
             await page.waitForFunction(() => true);
             assert.ok(app.cmds().includes('restart_as_admin'));
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test('the result shows the exit code of the last successful job, 0 included', {skip}, async () => {
    const app = await openApp({
        get_settings : () => ({autoScanLeftover : false, createRestorePoint : true, forceConfirm : false}),
        run_uninstall : ({id}) =>
            ({exitCode : id === 'hkcu:Alpha' ? 1605 : 0, elapsedMs : 1500, command : '', killed : []}),
    });
    const {page} = app;
    try {
        await page.click('#btnBatch');
        for (const name of ['Alpha 编辑器', 'Gamma'])
            await page.click(`#rows .row:has-text("${name}") .rcb`);
        await page.click('#btnBatchGo');
        await page.click('[data-act="startProgress"]');
        await page.waitForSelector('.figs');
        assert.deepEqual(app.calls.filter((c) => c.cmd === 'run_uninstall').map((c) => c.args.id),
                         [ 'hkcu:Alpha', 'hkcu:Gamma' ]);
        assert.equal(await text(page, '.fig:nth-child(3) span'), '卸载用时');
        assert.match(await text(page, '.fig:nth-child(3) b'), /^\d+\.\d s · 退出码 0$/);
        assert.deepEqual(app.problems, []);
    } finally {
        await app.close();
    }
});

test('quiet batch: the switch is remembered, the confirmation names the wizards, waits and restarts shown',
     {skip}, async () => {
         let saved;
         const firstSave = new Promise((resolve) => { saved = resolve; });
         const app = await openApp({
             save_settings : ({settings}) => saved(settings),
             installer_busy : () => true,
             run_uninstall : ({id}) => ({
                 exitCode : id === 'hkcu:Gamma' ? 3010 : 0,
                 elapsedMs : 10,
                 command : '',
                 killed : [],
                 restartRequired : id === 'hkcu:Gamma',
             }),
             scan_leftovers : () => [],
         });
         const {page} = app;
         try {
             await page.click('#btnBatch');
             for (const name of ['Alpha 编辑器', 'Beta 播放器', 'Gamma'])
                 await page.click(`#rows .row:has-text("${name}") .rcb`);
             assert.equal(await page.isChecked('#bkQuiet'), false, 'off by default');
             await page.click('#bkQuiet');
             assert.equal((await firstSave).quietUninstall, true);

             await page.click('#btnBatchGo');
             assert.match(await text(page, '#quietNote'), /^静默卸载：/);
             assert.equal(await page.$eval('#quietWizards', (e) => e.firstChild.textContent),
                          '以下程序没有静默卸载方式，仍会弹出卸载向导：');
             assert.deepEqual(await texts(page, '#quietWizards .chip'), [ 'Beta 播放器' ]);

             await page.evaluate(() => {
                 window.__log = [];
                 new MutationObserver((records) => {
                     for (const r of records)
                         for (const n of r.addedNodes)
                             if (n.classList?.contains('log-line'))
                                 window.__log.push(n.textContent.replace(/^\[\d\d:\d\d:\d\d\] /, ''));
                 }).observe(document.getElementById('modalRoot'), {childList : true, subtree : true});
             });
             await page.click('[data-act="startProgress"]');
             await page.click('[data-act="startRealDone"]');
             await page.waitForSelector('.figs');
             const runs = app.calls.filter((c) => c.cmd === 'run_uninstall');
             assert.equal(runs.length, 3);
             assert.ok(runs.every((c) => c.args.preferQuiet === true));
             // Only the Windows Installer job asks whether another installation runs.
             assert.equal(app.cmds().filter((c) => c === 'installer_busy').length, 1);
             const log = await page.evaluate(() => window.__log);
             assert.ok(log.includes('另一个 Windows Installer 安装或卸载正在进行，等待其结束…'),
                       log.join('\n'));
             assert.ok(log.includes('需要重启计算机以完成卸载'), log.join('\n'));
             assert.equal(await text(page, '.warn-box.pre'), '需要重启计算机以完成卸载：Gamma');
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test('forced run: preview, restore point failure logged, chosen switches sent, partial result', {skip}, async () => {
    const app = await openApp({
        preview_force_uninstall : () => ({
            blocked : '',
            dir : 'C:\\Apps\\Alpha',
            processes : [ 1, 2, 3, 4 ].map((i) => ({pid : i, name : `a${i}.exe`, path : ''})),
            registryKey : 'HKCU\\…\\Uninstall\\Alpha',
            shared : [],
            notes : [ '注意：示例说明' ],
        }),
        create_restore_point : () => { throw '创建系统还原点需要管理员权限'; },
        force_uninstall : () => ({
            ok : false,
            killed : [ 'a1.exe (PID 1)' ],
            killFailed : [],
            dir : 'C:\\Apps\\Alpha',
            dirRemoved : false,
            dirError : '文件正在使用',
            registryKey : 'HKCU\\…\\Uninstall\\Alpha',
            registryRemoved : true,
            registryError : '',
            freedKb : 0,
            notes : [],
        }),
        scan_leftovers : () => [],
    });
    const {page} = app;
    try {
        await select(page, 'Alpha 编辑器');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpOpts:not([hidden])');
        assert.equal(await text(page, '#fpBox .fact:nth-child(2) .fv'),
                     '4 个：a1.exe (PID 1)、a2.exe (PID 2)、a3.exe (PID 3) 等 4 个');
        assert.equal(await text(page, '.fp-note'), '· 注意：示例说明');
        await page.click('#fpKill');
        await page.dblclick('#btnForceGo');
        await page.waitForSelector('.big-ok');
        const sent = app.calls.filter(
            (c) => ['create_restore_point', 'force_uninstall', 'record_uninstall'].includes(c.cmd));
        assert.deepEqual(sent.map((c) => `${c.cmd} ${JSON.stringify(c.args)}`), [
            'create_restore_point {"description":"澄岚 强制卸载前"}',
            'force_uninstall {"id":"hkcu:Alpha","killProcesses":false,"deleteDirectory":true,"deleteRegistry":true}',
            'record_uninstall {"id":"hkcu:Alpha","cleaned":false}',
        ]);
        await page.click('[data-act="startRealDone"]');
        assert.equal(await text(page, '.dlg-title'), '「Alpha 编辑器」已强制卸载');
        assert.equal(await text(page, '.result-text'), '没有发现残留，卸载很干净。');
        assert.equal(
            await page.$eval('.warn-box', (e) => e.innerText),
            '部分内容未能删除：Alpha 编辑器：文件正在使用\n可点击「打开安装目录」确认后手动处理，或重启后重试。');
        assert.deepEqual(app.problems, []);
    } finally {
        await app.close();
    }
});

test('forced run: parts no quarantine can take are asked about; only 永久删除 sends permanent', {skip}, async () => {
    const result = (permanent) => ({
        ok : permanent,
        killed : [],
        killFailed : [],
        dir : 'Q:\\Apps\\Alpha',
        dirRemoved : permanent,
        dirError : '',
        registryKey : 'HKCU\\…\\Uninstall\\Alpha',
        registryRemoved : permanent,
        registryError : '',
        freedKb : permanent ? 2048 : 0,
        notes : [],
        quarantineId : '',
        permanentOnly : !permanent,
        permanentItems : permanent ? [] : [ 'Q:\\Apps\\Alpha', 'HKCU\\…\\Uninstall\\Alpha' ],
    });
    const app = await openApp({
        preview_force_uninstall : () => ({
            blocked : '',
            dir : 'Q:\\Apps\\Alpha',
            processes : [],
            registryKey : 'HKCU\\…\\Uninstall\\Alpha',
            shared : [],
            notes : [],
        }),
        create_restore_point : () => null,
        force_uninstall : (args) => result(args.permanent === true),
        scan_leftovers : () => [],
    });
    const {page} = app;
    const start = async () => {
        await select(page, 'Alpha 编辑器');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpOpts:not([hidden])');
        await page.click('#btnForceGo');
        await page.waitForSelector('#fpPermanent');
    };
    const sent = () => app.calls.filter((c) => ['force_uninstall', 'record_uninstall'].includes(c.cmd))
                           .map((c) => `${c.cmd} ${JSON.stringify(c.args)}`);
    const plain =
        'force_uninstall {"id":"hkcu:Alpha","killProcesses":true,"deleteDirectory":true,"deleteRegistry":true}';
    try {
        await start();
        assert.equal(await page.$eval('#fpPermanent', (e) => e.innerText),
                     '以下内容所在的磁盘无法建立隔离区，强制卸载后将无法撤销：\nQ:\\Apps\\Alpha\n' +
                         'HKCU\\…\\Uninstall\\Alpha\n是否永久删除？');
        assert.equal(await text(page, '#mStat'), '等待确认：是否永久删除');
        // Escape answers as 取消 does: nothing more is sent, nothing is recorded.
        await page.keyboard.press('Escape');
        await waitToast(page, '已取消强制卸载「Alpha 编辑器」，未删除任何内容');
        assert.equal(await page.isVisible('#modalRoot'), false);
        assert.deepEqual(sent(), [ plain ]);

        await start();
        await page.click('[data-permanent="yes"]');
        await page.waitForSelector('.big-ok');
        assert.deepEqual(sent(), [
            plain,
            plain,
            'force_uninstall {"id":"hkcu:Alpha","killProcesses":true,"deleteDirectory":true,"deleteRegistry":true,"permanent":true}',
            'record_uninstall {"id":"hkcu:Alpha","cleaned":false}',
        ]);
        assert.deepEqual(app.problems, []);
    } finally {
        await app.close();
    }
});

test('forced log lines in order while the run is shown', {skip}, async () => {
    let release;
    const app = await openApp({
        preview_force_uninstall : () => ({
            blocked : '',
            dir : 'C:\\Apps\\Gamma',
            processes : [],
            registryKey : 'K',
            shared : [],
            notes : []
        }),
        create_restore_point : () => null,
        force_uninstall : () => ({
            ok : true,
            killed : [],
            killFailed : [ 'g.exe (PID 9)：拒绝访问' ],
            dir : 'C:\\Apps\\Gamma',
            dirRemoved : true,
            dirError : '',
            registryKey : 'K',
            registryRemoved : true,
            registryError : '',
            freedKb : 3072,
            notes : [ '完成' ],
        }),
        scan_leftovers : () => new Promise((r) => { release = () => r([]); }),
    });
    const {page} = app;
    try {
        await select(page, 'Gamma');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpOpts:not([hidden])');
        await page.click('#btnForceGo');
        // The progress dialog lingers a moment after the run before the scan replaces it.
        await page.waitForFunction(() => document.querySelectorAll('#plog .log-line').length >= 6);
        assert.deepEqual(await logLines(page), [
            '创建系统还原点…',
            '系统还原点已创建 ✓',
            '1 个进程未能结束：g.exe (PID 9)：拒绝访问',
            '已删除安装目录 C:\\Apps\\Gamma 释放 3 MB',
            '已删除注册表卸载项 K ✓',
            '完成',
        ]);
        release?.();
    } catch (err) {
        release?.();
        throw err;
    } finally {
        await app.close();
    }
});

test('a run closed mid-way goes on in the background: recorded, reported by toast, list refreshed', {skip},
     async () => {
         let finish;
         let listed = PROGRAMS;
         const app = await openApp({
             list_programs : () => listed,
             run_uninstall : () => new Promise((r) => { finish = r; }),
         });
         const {page} = app;
         try {
             await select(page, 'Beta 播放器');
             await page.click('[data-dact="uninstall"]');
             await page.click('[data-act="startProgress"]');
             await page.waitForFunction(() => document.querySelectorAll('#plog .log-line').length === 1);
             await page.click('.dlg-foot [data-act="closeModal"]'); // "后台运行"
             assert.equal(await page.isVisible('#modalRoot'), false);
             listed = PROGRAMS.filter((p) => p.id !== 'hkcu:Beta');
             finish({exitCode : 1605, elapsedMs : 2000, command : '', killed : []});
             await waitToast(page, '「Beta 播放器」已在后台卸载完成：退出码 1605 · 用时 2.0 s');
             await page.waitForFunction(() => document.querySelectorAll('#rows .row').length === 2);
             assert.ok(!(await rowNames(page)).includes('Beta 播放器'));
             assert.equal(await page.isVisible('#modalRoot'), false, 'no dialog pops up again');
             assert.ok(app.cmds().includes('record_uninstall'));
             assert.ok(!app.cmds().includes('scan_leftovers'));
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test('failed and empty answers end in their texts', {skip}, async () => {
    const app = await openApp({
        preview_force_uninstall : () => null,
        run_uninstall : () => ({exitCode : 0, elapsedMs : 1, command : '', killed : []}),
        scan_leftovers : () => ITEMS,
        create_restore_point : () => null,
        clean_leftovers : () => { throw '残留清理失败：拒绝访问'; },
        list_history : () => { throw '历史文件损坏'; },
    });
    const {page} = app;
    try {
        await select(page, 'Gamma');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpBox.warn-box');
        assert.equal(await text(page, '#fpBox'), '无法完成预检：未知错误');
        assert.equal(await page.$eval('#btnForceGo', (b) => b.disabled), true);
        await page.click('.dlg-x');

        await page.click('[data-dact="uninstall"]');
        await page.click('[data-act="startProgress"]');
        await page.waitForSelector('#stepItems');
        await page.click('#stepClean');
        await page.click('[data-confirm="yes"]');
        await waitToast(page, '清理失败：残留清理失败：拒绝访问');
        await page.waitForSelector('#stepItems');
        assert.equal(await page.$eval('#stepClean', (b) => b.disabled), false);
        await page.click('[data-act="skipClean"]');
        await page.click('[data-act="showHistory"]');
        await waitToast(page, '读取卸载历史失败：历史文件损坏');
        assert.equal(await text(page, '.dlg-title'), '「Gamma」卸载完成');
        assert.deepEqual(app.problems, []);
    } finally {
        await app.close();
    }
});
