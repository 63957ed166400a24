// The uninstall flows in a plain browser (demo mode): the standard journey to `finishClose`, the
// leftover step's ticks, batch runs, the forced dialog, and back-end texts shown literally.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {samplePrograms, sampleStoreApps} from '../../ui/backend/demo-data.js';

import {holdDemoScan, releaseDemoScan, rowNames, startDemo, toastTexts, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const openDemo = () => demo.open();

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));
const steps = (page) => page.$$eval(
    '.dlg .step', (els) => els.map((e) => `${e.className.replace('step ', '')}:${e.textContent}`));

async function selectRow(page, name) {
    await page.fill('#q', name);
    await page.click(`#rows .row:has-text("${name}")`);
    await page.fill('#q', '');
}

test(
    'one program through every step: confirm, run, leftovers, cleaning, result, history, finishClose',
    async () => {
        const {page, problems} = await openDemo();
        await selectRow(page, '微信');
        // The demo scan waits for the test, so the scanning dialog is seen for sure; every log line
        // ever shown is counted.
        await holdDemoScan(page);
        await page.evaluate(() => {
            window.__logLines = 0;
            new MutationObserver((records) => {
                for (const r of records)
                    for (const n of r.addedNodes)
                        if (n.classList?.contains('log-line'))
                            window.__logLines++;
            }).observe(document.getElementById('modalRoot'), {childList : true, subtree : true});
        });
        await page.click('[data-dact="uninstall"]');

        // Confirmation: head, the standard body with the settings' line, step 1 active.
        assert.equal(await text(page, '.dlg-title'), '卸载 微信');
        assert.match(await text(page, '.dlg-sub'), /^腾讯 · v3\.9\.12\.17 · 486 MB$/);
        assert.equal(await text(page, '.info-box'),
                     '将调用该程序自带的官方卸载程序完成卸载。如弹出卸载向导，请按提示完成操作。');
        assert.equal(await text(page, '.after-line'),
                     '卸载完成后将自动扫描残留文件与注册表项，确认后再清理；清理时会先创建系统还原点。');
        assert.deepEqual(await steps(page), [ 'active:1确认', 'plain:2卸载', 'plain:3清理残留' ]);

        // A double click on the go button starts one run: seven log lines, not fourteen.
        await page.dblclick('[data-act="startProgress"]');
        assert.equal(await text(page, '#realTitle'), '正在卸载 微信');
        assert.equal(await text(page, '#mStat'), '等待官方卸载程序退出…');
        assert.deepEqual(await steps(page), [ 'done:✓确认', 'active:2卸载', 'plain:3清理残留' ]);
        await page.waitForSelector('text=正在扫描残留文件与注册表项…', {timeout : 10000});
        assert.equal(await page.evaluate(() => window.__logLines), 7);
        await releaseDemoScan(page);
        await page.waitForSelector('#stepItems');

        // The leftover list: tiles, high-confidence items ticked, the low one not.
        assert.equal(await text(page, '.lo-head'), '扫描完成，共发现 4 项残留，请确认清理范围');
        assert.deepEqual(await texts(page, '.tile b'), [ '84 个', '3 个', '12 项' ]);
        const ticks = () => page.$$eval('#stepItems [data-item]', (els) => els.map((e) => e.checked));
        assert.deepEqual(await ticks(), [ true, true, false, true ]);
        assert.equal(await page.$eval('#stepItems .lo-item:nth-child(3) .chip.high',
                                      (e) => [e.textContent, e.title].join('|')),
                     '低置信|按名称匹配，请确认后再勾选');
        assert.deepEqual(await texts(page, '#stepItems .lo-item span.chip:first-of-type'),
                         [ '文件夹', '文件夹', '文件夹', '注册表' ]);
        assert.equal(await text(page, '#stepClean'), '清理残留（21 MB）');
        assert.equal(await page.$eval('#stepAll', (b) => b.checked), true);

        // Select-all unticks every high item and leaves low ones alone; one tick makes it mixed.
        await page.click('#stepAll');
        assert.deepEqual(await ticks(), [ false, false, false, false ]);
        assert.equal(await page.$eval('#stepClean', (b) => b.disabled), true);
        await page.click('#stepItems .lo-item:nth-child(1) input');
        assert.deepEqual(await page.$eval('#stepAll', (b) => [b.checked, b.indeterminate]), [ false, true ]);
        await page.click('#stepItems .lo-item:nth-child(3) input'); // the low one, by hand
        await page.click('#stepAll');
        assert.deepEqual(await ticks(), [ true, true, true, true ]);

        // The cleaning question; cancel returns to the list unchanged.
        await page.click('#stepClean');
        assert.equal(await text(page, '.dlg-title'), '确认清理残留');
        assert.equal(
            await page.$eval('.confirm-msg', (e) => e.innerText),
            '将清理 4 项，预计释放 22 MB。\n其中 1 项为按名称匹配（低置信度），请确认这些路径确实属于已卸载的程序。\n清理前会创建系统还原点。');
        await page.click('[data-confirm="no"]');
        assert.deepEqual(await ticks(), [ true, true, true, true ]);
        await page.click('#stepClean');
        await page.click('[data-confirm="yes"]');

        // The result: all three steps done, the figures, then the history and "前往残留清理".
        await page.waitForSelector('.figs');
        assert.equal(await text(page, '.dlg-title'), '「微信」卸载完成');
        assert.equal(await text(page, '.result-text'), '残留文件与注册表项已清理（4 项），系统保持干净。');
        assert.deepEqual(await steps(page), [ 'done:✓确认', 'done:✓卸载', 'done:✓清理残留' ]);
        const figs = await texts(page, '.fig span');
        assert.deepEqual(figs.slice(0, 2), [ '释放磁盘空间（估算）', '清理残留项' ]);
        assert.equal(figs[2], '卸载用时');
        assert.deepEqual((await texts(page, '.fig b')).slice(0, 2), [ '486 MB', '4' ]);
        assert.match(await text(page, '.fig:nth-child(3) b'), /^\d+\.\d s · 退出码 0$/);
        await page.click('[data-act="showHistory"]');
        assert.equal(await text(page, '.dlg-title'), '卸载历史');
        assert.equal(await text(page, '.empty-note b'), '暂无卸载记录');
        await page.click('[data-act="goLeftoverFromHistory"]');
        assert.equal(await page.isVisible('#modalRoot'), false);
        assert.equal(await page.evaluate(() => window.appDebug.state.view), 'leftover');
        await waitToast(page, '已卸载「微信」并清理残留（演示）');
        assert.ok(!(await toastTexts(page)).includes('已取消操作'));
        await page.click('.nav-btn[data-view="all"]');
        assert.ok(!(await rowNames(page)).includes('微信'));
        assert.equal(await text(page, '#cntAll'),
                     String(samplePrograms().length + sampleStoreApps().length - 1));
        assert.deepEqual(problems, []);
        await page.close();
    });

test('leftover step: skipped when autoScanLeftover is off; only low-confidence items tick nothing',
     async () => {
         const {page, problems} = await openDemo();
         await page.evaluate(() => {
             window.appDebug.settings.autoScanLeftover = false;
             window.appDebug.settings.createRestorePoint = false;
         });
         await selectRow(page, 'QQ');
         await page.click('[data-dact="uninstall"]');
         assert.equal(await text(page, '.after-line'),
                      '卸载完成后将跳过残留扫描（可在设置中开启）；清理时会直接删除（未开启还原点保护）。');
         await page.click('[data-act="startProgress"]');
         await page.waitForSelector('.figs', {timeout : 5000});
         assert.equal(await page.$$eval('#plog', (l) => l.length), 0);
         assert.deepEqual(await steps(page), [ 'done:✓确认', 'done:✓卸载', 'skipped:—清理残留' ]);
         assert.deepEqual(
             await page.$$eval('.dlg .step-line', (ls) => ls.map((e) => e.classList.contains('done'))),
             [ true, false ]);
         assert.equal(await text(page, '.result-text'), '已跳过残留清理，可稍后在「残留清理」页面处理。');
         assert.equal(await text(page, '.fig:nth-child(2) b'), '—');
         await page.click('[data-act="finishClose"]');
         await waitToast(page, '已卸载「QQ」（演示）');

         // Only low-confidence items: nothing ticked, clean disabled, select-all ticks nothing.
         await page.evaluate(() => {
             window.appDebug.settings.autoScanLeftover = true;
             window.appDebug.demo.scan = (job) => [{
                 id : 'a',
                 kind : 'folder',
                 path : `C:\\ProgramData\\${job.name}`,
                 sizeKb : 100,
                 count : 2,
                 confidence : 'low'
             },
                                                   {
                                                       id : 'b',
                                                       kind : 'file',
                                                       path : 'C:\\Users\\demo\\Desktop\\x.lnk',
                                                       sizeKb : 1,
                                                       count : 1,
                                                       confidence : 'low'
                                                   },
             ];
         });
         await selectRow(page, '腾讯会议');
         await page.click('[data-dact="uninstall"]');
         await page.click('[data-act="startProgress"]');
         await page.waitForSelector('#stepItems', {timeout : 20000});
         assert.equal(await text(page, '.foot-hint'), '未开启还原点保护（可在「设置 → 卸载行为」中开启）');
         assert.deepEqual(await texts(page, '#stepItems .lo-item span.chip:first-of-type'),
                          [ '文件夹', '文件' ]);
         assert.equal(await page.$eval('#stepClean', (b) => b.disabled), true);
         await page.click('#stepAll');
         assert.deepEqual(await page.$$eval('#stepItems input, #stepAll', (els) => els.map((e) => e.checked)),
                          [ false, false, false ]);
         assert.equal(await page.$eval('#stepClean', (b) => b.disabled), true);
         await page.click('[data-act="skipClean"]');
         assert.equal(await text(page, '.result-text'), '已跳过残留清理，可稍后在「残留清理」页面处理。');
         // "后台运行"-style closes of a demo flow end it with the common close toast.
         await page.click('.dlg-x');
         await waitToast(page, '已取消操作');
         assert.deepEqual(problems, []);
         await page.close();
     });

test('a batch of three runs in order, scans all three and keeps batch mode after "完成"', async () => {
    const {page, problems} = await openDemo();
    await page.click('#btnBatch');
    const names = (await rowNames(page)).slice(0, 4);
    for (let i = 1; i <= 4; i++)
        await page.click(`#rows .row:nth-child(${i}) .rcb`);
    await page.click(`#rows .row:nth-child(4) .rcb`); // untick the fourth again
    await page.click('#btnBatchGo');
    assert.equal(await text(page, '.dlg-title'), '批量卸载 3 个程序');
    assert.match(await text(page, '.dlg-sub'), /^合计占用 .+，将按顺序依次卸载$/);
    assert.deepEqual(await texts(page, '.job-chips .chip'), names.slice(0, 3));
    assert.match(await text(page, '.info-box'), /，逐个执行。/);
    await page.click('[data-act="startProgress"]');
    const titles = new Set();
    for (let i = 0; i < 80 && !(await page.$('#stepItems')); i++) {
        const t = await page.$('#realTitle');
        if (t)
            titles.add(await t.textContent());
        await page.waitForTimeout(100);
    }
    assert.deepEqual([...titles ].filter((t) => /（\d\/3）$/.test(t)),
                     names.slice(0, 3).map((n, i) => `正在卸载 ${n}（${i + 1}/3）`));
    await page.waitForSelector('#stepItems');
    assert.equal(await text(page, '.lo-head'), '扫描完成，共发现 12 项残留，请确认清理范围');
    await page.click('[data-act="skipClean"]');
    assert.equal(await text(page, '.dlg-title'), '3 个程序已卸载完成');
    await page.click('[data-act="finishClose"]');
    await waitToast(page, `已卸载「${names.slice(0, 3).join('、')}」（演示）`);
    const left = await rowNames(page);
    assert.ok(names.slice(0, 3).every((n) => !left.includes(n)) && left.includes(names[3]));
    assert.equal(await page.isVisible('#batchbar'), true);
    assert.equal(await text(page, '#bkCount'), '0');
    assert.equal(await page.$eval('#btnBatchGo', (b) => b.disabled), true);
    assert.deepEqual(problems, []);
    await page.close();
});

test(
    'forced flow: preview, options and acknowledgement gate the go button; a blocked preview never offers options',
    async () => {
        const {page, problems} = await openDemo();
        const go = () => page.$eval('#btnForceGo', (b) => b.disabled);
        await selectRow(page, '7-Zip');
        await page.click('[data-dact="force"]');
        assert.equal(await text(page, '.dlg-title'), '强制卸载 7-Zip 24.08 (x64)');
        assert.equal(await text(page, '.warn-box b'), '此操作不可恢复');
        assert.equal(await go(), true);
        await page.waitForSelector('#fpOpts:not([hidden])');
        assert.deepEqual(await texts(page, '#fpBox .fact .fv'), [
            'C:\\Program Files\\7-Zip\\', '无（当前没有进程在运行）',
            'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\7-Zip 24.08 (x64)'
        ]);
        assert.equal(await go(), true, 'forceConfirm on: the acknowledgement is still missing');
        await page.click('#fpAck');
        assert.equal(await go(), false);
        for (const id of ['fpKill', 'fpDir', 'fpReg'])
            await page.click(`#${id}`);
        assert.equal(await go(), true, 'all options unticked');
        await page.click('#fpReg');
        assert.equal(await go(), false);
        await page.click('#btnForceGo');
        assert.equal(await text(page, '#realTitle'), '正在强制卸载 7-Zip 24.08 (x64)');
        await page.waitForSelector('#stepItems', {timeout : 20000});
        await page.click('[data-act="skipClean"]');
        assert.equal(await text(page, '.dlg-title'), '「7-Zip 24.08 (x64)」已强制卸载');
        // Only the registry entry was chosen: nothing measured was freed.
        assert.deepEqual(await texts(page, '.fig span'),
                         [ '释放磁盘空间（实测）', '清理残留项', '操作用时' ]);
        assert.equal(await text(page, '.fig b'), '0 MB');
        await page.click('[data-act="finishClose"]');
        await waitToast(page, '已卸载「7-Zip 24.08 (x64)」（演示）');

        // forceConfirm off: no acknowledgement box; the go button opens as soon as the preview allows.
        await page.evaluate(() => { window.appDebug.settings.forceConfirm = false; });
        await selectRow(page, 'QQ');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpOpts:not([hidden])');
        assert.equal(await page.$('#fpAck'), null);
        assert.equal(await go(), false);
        await page.click('.dlg-x');

        // A blocked preview: the reason in bold, no options, the go button stays disabled.
        await selectRow(page, 'Microsoft Edge');
        await page.click('[data-dact="force"]');
        await page.waitForSelector('#fpBox.warn-box');
        assert.equal(await page.$eval('#fpBox', (e) => e.textContent),
                     '无法强制卸载：该条目被识别为系统组件，强制卸载已拒绝；请使用官方卸载程序');
        assert.equal(await page.isVisible('#fpOpts'), false);
        assert.equal(await go(), true);
        assert.deepEqual(problems, []);
        await page.close();
    });

test('markup, quotes and long unbroken texts from the back end stay text in every flow dialog', async () => {
    const {page, problems} = await openDemo();
    const evil = `<img src=x onerror="window.__pwned=1">"'&${'W'.repeat(300)}`;
    await page.evaluate((n) => window.appDebug.loadPrograms([ {
        id : 'hkcu:evil',
        name : n,
        publisher : n,
        version : '1',
        installLocation : `C:\\${n}`,
        uninstallString : n,
        estimatedSizeKb : 2048,
    } ]),
                        evil);
    await page.evaluate((n) => {
        window.appDebug.demo.preview = () => ({
            blocked : '',
            dir : n,
            processes : [ {pid : 7, name : n, path : n} ],
            registryKey : n,
            shared : [ n ],
            notes : [ n ]
        });
    }, evil);
    await page.click('[data-dact="force"]');
    await page.waitForSelector('#fpOpts:not([hidden])');
    assert.equal(await text(page, '.dlg-title'), `强制卸载 ${evil}`);
    assert.equal(await text(page, '#fpBox .fact:nth-child(2) .fv'), `1 个：${evil} (PID 7)`);
    const width = () => page.$eval('.dlg', (d) => d.offsetWidth);
    assert.equal(await width(), 552);
    await page.click('#fpAck');
    await page.click('#btnForceGo');
    await page.waitForSelector('#stepItems', {timeout : 20000});
    assert.equal(await width(), 552);
    assert.ok((await texts(page, '.lo-path')).includes(`C:\\${evil}`));
    await page.click('[data-act="skipClean"]');
    assert.equal(await text(page, '.dlg-title'), `「${evil}」已强制卸载`);
    assert.equal(await width(), 552);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(problems, []);
    await page.close();
});
