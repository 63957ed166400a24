// The leftover, startup and settings views against the devhost under Wine, on a sealed prefix
// seeded by wine-views.sh: what reaches the disk, the registry, settings.json and history.json.
// Needs PIMBEL_DEVHOST (the devhost under Wine) and PIMBEL_VIEWS_PREFIX (that sealed prefix).

import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, openLiveApp, waitToast} from './harness.mjs';

const DEVHOST = process.env.PIMBEL_DEVHOST;
const PREFIX = process.env.PIMBEL_VIEWS_PREFIX;
const skip =
    DEVHOST && PREFIX ? false : 'PIMBEL_DEVHOST or PIMBEL_VIEWS_PREFIX is not set: live view tests skipped';
const SCRIPT = 'tests/e2e/wine-views.sh';

const views = (...args) => execFileSync(SCRIPT, [ PREFIX, ...args ], {stdio : [ 'pipe', 'pipe', 'ignore' ]});
const hasKey = (key) => spawnSync(SCRIPT, [ PREFIX, 'has-key', key ]).status === 0;
const hasValue = (key, name) => spawnSync(SCRIPT, [ PREFIX, 'has-value', key, name ]).status === 0;
const drive = () => join(PREFIX, 'drive_c');
const dataFile = (name) => JSON.parse(readFileSync(
    join(views('user-dir').toString().trim(), 'AppData/Roaming/PimbelUninstaller', name), 'utf8'));

const RUN = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run';
const APPROVED =
    'HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run';
const MANIFEST = {
    version : '9.1.0',
    url : 'https://updates.example/PimbelClean-9.1.0.exe',
    notes : '<b>新</b>功能\n修复'
};

let browser;
before(async () => {
    if (skip)
        return;
    views('seed');
    execFileSync(SCRIPT, [ PREFIX, 'fake-powershell', 'build/windows/bin/fake_powershell.exe' ],
                 {input : JSON.stringify(MANIFEST), stdio : [ 'pipe', 'ignore', 'ignore' ]});
    browser = await launchBrowser({still : true});
});
after(async () => { await browser?.close(); });

async function openApp() {
    process.env.PIMBEL_FAKE_POWERSHELL = 'C:\\fake-powershell';
    return openLiveApp(browser.context, DEVHOST, {
        ready : ({page}) =>
            page.waitForFunction(() => document.getElementById('adminPill').textContent !== ''),
    });
}

/** Number of `save_settings` calls the back end has answered. */
const saves = (app) => app.sent.filter((r) => r.msg.cmd === 'save_settings' && r.answer).length;

async function waitFor(pred, ms = 60000) {
    const end = Date.now() + ms;
    while (!pred()) {
        if (Date.now() > end)
            throw new Error('timed out waiting');
        await new Promise((r) => setTimeout(r, 25));
    }
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));
const group = (name) => `.lo-grp:has(.pname:has-text("${name}"))`;

test('settings: every switch and the endpoint reach settings.json; the update offer opens its page', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             await page.click('.nav-btn[data-view="settings"]');
             // Each click's own save is awaited by its answer: the toast of the click before may still
             // be on screen, and settings.json is read only once the last save has answered.
             for (const key of ['autoScanLeftover', 'createRestorePoint', 'killBeforeUninstall',
                                'forceConfirm', 'saveHistory']) {
                 const before = saves(app);
                 await page.click(`[data-setting="${key}"]`);
                 await waitFor(() => saves(app) === before + 1);
             }
             await waitToast(page, '设置已保存');
             let saved = dataFile('settings.json');
             for (const key of ['autoScanLeftover', 'createRestorePoint', 'killBeforeUninstall',
                                'forceConfirm', 'saveHistory'])
                 assert.equal(saved[key], false, key);
             // History is wanted by the leftover test below.
             await page.click('[data-setting="saveHistory"]');
             await page.fill('#setUpdateEndpoint', 'https://updates.example/latest.json');
             await page.press('#setUpdateEndpoint', 'Enter');
             await waitToast(page, '更新源地址已保存');
             saved = dataFile('settings.json');
             assert.equal(saved.updateEndpoint, 'https://updates.example/latest.json');
             assert.equal(saved.saveHistory, true);

             await page.click('#btnUpdate');
             await page.waitForSelector('.dlg .confirm-msg', {timeout : 60000});
             assert.equal(await text(page, '.dlg .dlg-title'), '发现新版本 v9.1.0');
             assert.match(await text(page, '.dlg .confirm-msg'),
                          /^<b>新<\/b>功能\n修复\n当前版本 v.+，是否打开下载页面？$/);
             await page.click('[data-confirm="yes"]');
             await waitFor(() => app.sent.some((r) => r.msg.cmd === 'open_url'), 20000);
             const open = app.sent.find((r) => r.msg.cmd === 'open_url');
             assert.deepEqual(open?.msg.args, {url : MANIFEST.url});
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test('leftovers: scan, clean one group on disk and in the registry, mark it, ignore an item, rescan', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             const programs = await app.backend.command('list_programs');
             for (const p of programs.filter((x) => ['Lumen Notes', 'Orbit Player'].includes(x.name)))
                 await app.backend.command('record_uninstall', {id : p.id, cleaned : false});
             views('forget');

             await page.click('.nav-btn[data-view="leftover"]');
             await waitToast(page, '扫描完成，发现');
             assert.deepEqual(await texts(page, '.lo-grp .pname'),
                              [ 'Orbit Player（已卸载）', 'Lumen Notes（已卸载）', '无效快捷方式' ]);
             // Only Lumen Notes: its folder is ticked by the scan, its key by hand.
             await page.click(`${group('Orbit Player')} .lo-ghead input`);
             await page.click(`${group('Lumen Notes')} .lo-row:has-text("HKEY_CURRENT_USER") input`);
             assert.match(await text(page, '#loInfo'), /^已选 2 项/);
             await page.click('#btnClean');
             await page.click('[data-confirm="yes"]');
             await waitToast(page, '已清理 2 项');
             assert.deepEqual(await texts(page, '.lo-grp .pname'),
                              [ 'Orbit Player（已卸载）', '无效快捷方式' ]);
             assert.equal(existsSync(join(drive(), 'Program Files/LumenNotes')), false);
             assert.equal(hasKey('HKEY_CURRENT_USER\\Software\\Lumen Works\\Lumen Notes'), false);
             // Sentinels.
             assert.equal(readFileSync(join(drive(), 'Program Files/KeepMe/keep.txt'), 'utf8'), 'keep\n');
             assert.equal(hasKey('HKEY_CURRENT_USER\\Software\\Keep Corp\\Keep App'), true);
             assert.equal(existsSync(join(drive(), 'Program Files/OrbitPlayer/cache.bin')), true);
             const history = await app.backend.command('list_history');
             assert.deepEqual(history.map((h) => [h.name, h.leftoverCleaned]).sort(),
                              [ [ 'Lumen Notes', true ], [ 'Orbit Player', false ] ]);

             // Ignoring Orbit Player's folder saves it and a rescan leaves it out.
             await page.click(`${group('Orbit Player')} .lo-row:has-text("OrbitPlayer") .lo-ignore`);
             await waitToast(page, '已加入忽略列表：C:\\Program Files\\OrbitPlayer');
             assert.deepEqual(dataFile('settings.json').ignoreList, [ 'C:\\Program Files\\OrbitPlayer' ]);
             await page.click('#btnRescan');
             await page.waitForSelector('#btnRescan:not([disabled])', {timeout : 60000});
             assert.deepEqual(await texts(page, `${group('Orbit Player')} .lo-path`),
                              [ 'HKEY_CURRENT_USER\\Software\\Orbit Media\\Orbit Player' ]);
             assert.equal(existsSync(join(drive(), 'Program Files/OrbitPlayer/cache.bin')), true);
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });

test(
    'startup: Run values and a Startup-folder shortcut; disabling writes the record, removing deletes the value',
    {skip}, async () => {
        const app = await openApp();
        const {page} = app;
        try {
            await page.click('.nav-btn[data-view="startup"]');
            await page.waitForSelector('#startupRows .st-row', {timeout : 60000});
            assert.deepEqual(await texts(page, '#startupRows .pname'),
                             [ 'LumenSync', 'OrbitTray', 'Keep Helper' ]);
            assert.equal(await text(page, '#stOn'), '3');
            await page.click('.st-row:has-text("OrbitTray") .switch');
            await waitToast(page, '已禁用「OrbitTray」的自动启动');
            assert.equal(hasValue(APPROVED, 'OrbitTray'), true);
            assert.equal(hasValue(RUN, 'OrbitTray'), true);
            assert.equal(await text(page, '#stOn'), '2');

            await page.click('.st-row:has-text("LumenSync") .st-del');
            await page.click('[data-confirm="yes"]');
            await waitToast(page, '已将「LumenSync」移出启动项');
            assert.equal(hasValue(RUN, 'LumenSync'), false);
            assert.deepEqual(await texts(page, '#startupRows .pname'), [ 'OrbitTray', 'Keep Helper' ]);
            assert.deepEqual(app.problems, []);
        } finally {
            await app.close();
        }
    });

test(
    'the cleaning went into the quarantine: undone from the leftover view, retention and emptying in settings',
    {skip}, async () => {
        const app = await openApp();
        const {page} = app;
        try {
            // The leftover test above cleaned Lumen Notes with the quarantine on (the default).
            await page.click('.nav-btn[data-view="leftover"]');
            await page.waitForSelector('#loQuarantine:not([hidden]) .q-row', {timeout : 60000});
            assert.deepEqual(await texts(page, '#loQuarantine .q-main b'), [ 'Lumen Notes' ]);
            await page.click('#loQuarantine [data-act="undoQuarantine"]:has-text("撤销清理")');
            await waitToast(page, '已撤销 2 项，已放回原位置');
            assert.equal(existsSync(join(drive(), 'Program Files/LumenNotes')), true);
            assert.equal(hasKey('HKEY_CURRENT_USER\\Software\\Lumen Works\\Lumen Notes'), true);
            assert.deepEqual((await app.backend.command('list_quarantine')).records, []);
            await page.waitForSelector('#loQuarantine[hidden]', {state : 'attached'});

            await page.click('.nav-btn[data-view="settings"]');
            await page.selectOption('#setQuarantineDays', '14');
            await waitToast(page, '隔离区保留时间已设为 14 天');
            assert.equal(dataFile('settings.json').quarantineDays, 14);
            assert.equal(dataFile('settings.json').quarantineBeforeClean, true);
            await page.waitForFunction(() => document.getElementById('btnPurgeQuarantine').textContent ===
                                             '立即清空隔离区（0 MB）');
            await page.click('#btnPurgeQuarantine');
            await page.click('[data-confirm="yes"]');
            await waitToast(page, '隔离区已清空');
            assert.deepEqual(app.problems, []);
        } finally {
            await app.close();
        }
    });

test('clearing the history empties history.json and the leftover view\'s history groups', {skip},
     async () => {
         const app = await openApp();
         const {page} = app;
         try {
             assert.ok((await app.backend.command('list_history')).length > 0);
             await page.click('.nav-btn[data-view="settings"]');
             await page.click('#btnClearHis');
             await page.click('[data-confirm="yes"]');
             await waitToast(page, '卸载历史已清空');
             assert.deepEqual(await app.backend.command('list_history'), []);
             await page.click('.nav-btn[data-view="leftover"]');
             await waitToast(page, '扫描完成');
             assert.deepEqual(await texts(page, '.lo-grp .pname'), [ '无效快捷方式' ]);
             assert.deepEqual(app.problems, []);
         } finally {
             await app.close();
         }
     });
