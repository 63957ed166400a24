// The quarantine in a plain browser (demo mode): the records that can be undone in the leftover
// view with their undo buttons, the retention setting and "立即清空隔离区" with its size.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {startDemo, toastTexts, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));

test('leftover view: each record offers its own undo and says what it holds', async () => {
    const {page, problems} = await demo.open();
    await page.click('.nav-btn[data-view="leftover"]');
    await page.waitForSelector('#loQuarantine:not([hidden]) .q-row');
    assert.deepEqual(await texts(page, '#loQuarantine .q-main b'), [ '示例播放器', '示例编辑器' ]);
    assert.deepEqual(await texts(page, '#loQuarantine [data-act="undoQuarantine"]'),
                     [ '撤销清理', '撤销强制卸载' ]);
    const sub = await texts(page, '#loQuarantine .q-main span');
    assert.match(sub[0], /^清理 · 昨天 · 2 项 · /);
    assert.match(sub[1], /^强制卸载 · 2 天前 · 2 项 · /);
    assert.match(await page.textContent('#loQuarantine .q-head'), /7 天后自动清除/);

    const calls = [];
    await page.evaluate(() => {
        window.undoCalls = [];
        window.appDebug.demoAnswers.set('restore_quarantine', (args) => {
            window.undoCalls.push(args.id);
            return [
                {
                    id : 'fs|C:\\ProgramData\\SamplePlayer',
                    path : 'C:\\ProgramData\\SamplePlayer',
                    ok : true,
                    error : '',
                    freedKb : 86000
                },
                {
                    id : 'reg|HKCU|Software\\SamplePlayer',
                    path : 'HKEY_CURRENT_USER\\Software\\SamplePlayer',
                    ok : false,
                    error : '原位置已有同名注册表项，为免覆盖未撤销该项',
                    freedKb : 0
                },
            ];
        });
    });
    await page.click('#loQuarantine [data-act="undoQuarantine"]');
    await waitToast(page, '已撤销 1 项，已放回原位置（演示）');
    const toasts = await toastTexts(page);
    assert.ok(toasts.includes('有 1 项未能撤销：原位置已有同名注册表项，为免覆盖未撤销该项'),
              toasts.join(' | '));
    calls.push(...await page.evaluate(() => window.undoCalls));
    assert.deepEqual(calls, [ '20261216T093000Z-0001' ]);
    await page.evaluate(() => window.appDebug.demoAnswers.delete('restore_quarantine'));
    assert.deepEqual(problems, []);
});

test('settings: the quarantine switch, the retention and emptying it with its size', async () => {
    const {page, problems} = await demo.open();
    await page.click('.nav-btn[data-view="settings"]');
    assert.equal(await page.isChecked('[data-setting="quarantineBeforeClean"]'), true);
    assert.equal(await page.$eval('#setQuarantineDays', (s) => s.value), '7');
    await page.waitForFunction(() => document.getElementById('btnPurgeQuarantine').textContent !==
                                     '立即清空隔离区（0 KB）');
    assert.match(await page.textContent('#btnPurgeQuarantine'), /^立即清空隔离区（\d/);

    await page.selectOption('#setQuarantineDays', '14');
    await waitToast(page, '隔离区保留时间已设为 14 天（演示）');
    assert.equal(await page.evaluate(() => window.appDebug.settings.quarantineDays), 14);
    await page.click('[data-setting="quarantineBeforeClean"]');
    await waitToast(page, '设置已保存（演示）');
    assert.equal(await page.evaluate(() => window.appDebug.settings.quarantineBeforeClean), false);

    await page.evaluate(() => {
        window.purged = 0;
        window.appDebug.demoAnswers.set('purge_quarantine', () => {
            window.purged++;
            return [];
        });
    });
    await page.click('#btnPurgeQuarantine');
    assert.match(await page.textContent('.confirm-msg'), /将永久删除隔离区中的全部项目/);
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '隔离区已清空（演示）');
    assert.equal(await page.evaluate(() => window.purged), 1);
    await page.evaluate(() => window.appDebug.demoAnswers.delete('purge_quarantine'));
    assert.deepEqual(problems, []);
});

test('cleaning into the quarantine says when it is freed, not what was freed', async () => {
    const {page, problems} = await demo.open();
    await page.click('.nav-btn[data-view="leftover"]');
    await page.evaluate(
        () => window.appDebug.demoAnswers.set(
            'clean_leftovers', (args) => args.ids.map((id) => ({
                                                          id,
                                                          path : id,
                                                          ok : true,
                                                          error : '',
                                                          freedKb : 1024,
                                                          quarantineId : '20261217T020304Z-0001',
                                                          permanentOnly : false,
                                                      }))));
    await page.click('#btnClean');
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '已清理 6 项，已移入隔离区，7 天后自动清除（演示）');
    await page.evaluate(() => window.appDebug.demoAnswers.delete('clean_leftovers'));
    assert.deepEqual(problems, []);
});

test('forced removal: what no quarantine can take is shown, and goes for good only on the user\'s word',
     async () => {
         const {page, problems} = await demo.open();
         await page.evaluate(() => {
             window.appDebug.settings.forceConfirm = false;
             window.forceCalls = [];
             const made = window.appDebug.demo.forceResult;
             window.appDebug.demo.forceResult = (job, opts) => {
                 window.forceCalls.push(Boolean(opts.permanent));
                 return opts.permanent ? made(job, opts) : {
                     ...made(job, opts),
                     ok : false,
                     dirRemoved : false,
                     registryRemoved : false,
                     permanentOnly : true,
                     permanentItems : [ 'Q:\\Tools\\7-Zip' ],
                 };
             };
         });
         const startForce = async () => {
             await page.fill('#q', '7-Zip');
             await page.click('#rows .row:has-text("7-Zip")');
             await page.fill('#q', '');
             await page.click('[data-dact="force"]');
             await page.waitForSelector('#fpOpts:not([hidden])');
             await page.click('#btnForceGo');
             await page.waitForSelector('#fpPermanent');
         };

         await startForce();
         assert.equal(
             await page.$eval('#fpPermanent', (e) => e.innerText),
             '以下内容所在的磁盘无法建立隔离区，强制卸载后将无法撤销：\nQ:\\Tools\\7-Zip\n是否永久删除？');
         assert.deepEqual(await texts(page, '.dlg-foot button'), [ '取消', '永久删除' ]);
         assert.equal(await page.evaluate(() => document.activeElement.dataset.permanent), 'no');
         await page.click('[data-permanent="no"]');
         await waitToast(page, '已取消强制卸载「7-Zip 24.08 (x64)」，未删除任何内容');
         assert.equal(await page.isVisible('#modalRoot'), false);
         assert.deepEqual(await page.evaluate(() => window.forceCalls), [ false ]);

         await startForce();
         await page.click('[data-permanent="yes"]');
         assert.equal(await page.$('#fpPermanent'), null);
         await page.waitForSelector('#stepItems', {timeout : 20000});
         assert.deepEqual(await page.evaluate(() => window.forceCalls), [ false, false, true ]);
         await page.click('[data-act="skipClean"]');
         assert.equal(await page.textContent('.dlg-title'), '「7-Zip 24.08 (x64)」已强制卸载');
         assert.deepEqual(problems, []);
     });
