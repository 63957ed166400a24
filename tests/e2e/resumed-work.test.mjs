// A page loaded anew after a crash while an uninstall or a cleaning still runs: it asks the back
// end what is left running, shows each as its flow does, and ends it as its flow would. The fake
// back end serves the page; `running_work` and `wait_work` are answered here, each end held until
// the test lets it come.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launchBrowser, openLiveApp, waitToast} from './harness.mjs';

const FAKE = fileURLToPath(new URL('./fake-devhost.mjs', import.meta.url));

let browser;
before(async () => { browser = await launchBrowser({still : true}); });
after(async () => { await browser?.close(); });

/** The page on a back end that reports `works` left running; `end(work)` lets that work's end come. */
async function openWithWork(works, ends) {
    const releases = new Map();
    const released = new Map(works.map((w) => [w.work, new Promise((r) => releases.set(w.work, r))]));
    const app = await openLiveApp(browser.context, `node "${FAKE}"`, {
        override : async (msg) => {
            if (msg.cmd === 'running_work')
                return {ok : true, result : works};
            if (msg.cmd === 'wait_work') {
                await released.get(msg.args.work);
                return ends[msg.args.work];
            }
            if (msg.cmd === 'record_uninstall' || msg.cmd === 'mark_history_cleaned')
                return {ok : true, result : null};
            return null;
        },
    });
    return {...app, end : (work) => releases.get(work)()};
}

const sentArgs = (app, cmd) => app.sent.filter((r) => r.msg.cmd === cmd).map((r) => r.msg.args);

async function waitFor(pred, ms = 20000) {
    const end = Date.now() + ms;
    while (!(await pred())) {
        if (Date.now() > end)
            throw new Error('timed out waiting');
        await new Promise((r) => setTimeout(r, 25));
    }
}

const logText = (page) => page.textContent('#plog');

test('an uninstall left running is shown by its program name until it ends, then ends as its flow does',
     async () => {
         const app = await openWithWork([ {
                                            work : 1,
                                            command : 'run_uninstall',
                                            id : 'hklm64:Alpha',
                                            name : 'Alpha 编辑器',
                                            running : true
                                        } ],
                                        {
                                            1 : {
                                                ok : true,
                                                result : {
                                                    exitCode : 3010,
                                                    elapsedMs : 65000,
                                                    command : 'x',
                                                    killed : [],
                                                    restartRequired : true
                                                },
                                            },
                                        });
         const {page} = app;
         try {
             await page.waitForSelector('#realTitle');
             assert.equal(await page.textContent('#realTitle'), '正在卸载 Alpha 编辑器');
             assert.match(await logText(page), /界面重新加载前开始的操作仍在进行/);
             assert.deepEqual(sentArgs(app, 'wait_work'), [ {work : 1} ]);
             assert.deepEqual(sentArgs(app, 'record_uninstall'), []);

             app.end(1);
             // The flow's own end: its log line, its history record, then its result.
             await waitFor(async () => /卸载程序已退出 退出码 3010 · 用时 65\.0 s/.test(
                               await logText(page)));
             assert.deepEqual(sentArgs(app, 'record_uninstall'), [ {id : 'hklm64:Alpha', cleaned : false} ]);
             await page.waitForSelector('[data-act="finishClose"]');
             assert.match(await page.textContent('.dlg'), /「Alpha 编辑器」卸载完成/);
             assert.match(await page.textContent('.dlg'), /65\.0 s · 退出码 3010/);
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });

test('an uninstall that fails meanwhile ends with its error and the offer to run elevated', async () => {
    const app = await openWithWork([ {
                                       work : 4,
                                       command : 'force_uninstall',
                                       id : 'hkcu:Gone',
                                       name : '已不在列表的程序',
                                       running : true
                                   } ],
                                   {4 : {ok : false, error : '无法删除安装目录：拒绝访问。 (os error 5)'}});
    const {page} = app;
    try {
        await page.waitForSelector('#realTitle');
        assert.equal(await page.textContent('#realTitle'), '正在强制卸载 已不在列表的程序');
        app.end(4);
        await page.waitForSelector('[data-act="restartElevated"]');
        assert.equal(await page.textContent('#mStat'), '卸载未能完成');
        assert.match(await page.textContent('.dlg .warn-box'), /拒绝访问/);
        assert.deepEqual(app.problems, []);
    } finally {
        await page.close();
        await app.backend.close();
    }
});

test('a cleaning left running is shown with its program until it ends, then its count and the history mark',
     async () => {
         const app = await openWithWork(
             [
                 {work : 2, command : 'clean_leftovers', id : '', name : 'Gamma', running : false},
                 {work : 3, command : 'clean_leftovers', id : '', name : '', running : true},
             ],
             {
                 2 : {ok : true, result : [ {id : 'fs|C:\\a', ok : true, freedKb : 2048, error : ''} ]},
                 3 : {
                     ok : true,
                     result : [ {id : 'fs|C:\\b', ok : false, freedKb : 0, error : '文件被占用'} ]
                 },
             });
         const {page} = app;
         try {
             await page.waitForFunction(
                 () => document.querySelector('.dlg')?.textContent.includes('正在清理「Gamma」的残留…'));
             app.end(2);
             await waitToast(page, '已清理 1 项，释放 2 MB');
             assert.deepEqual(sentArgs(app, 'mark_history_cleaned'), [ {name : 'Gamma', cleaned : true} ]);
             // The next one follows once the first has ended; a failed item is told, and marks nothing.
             await page.waitForFunction(
                 () => document.querySelector('.dlg')?.textContent.includes('正在清理残留…'));
             app.end(3);
             await waitToast(page, '有 1 项清理失败：文件被占用');
             assert.equal(sentArgs(app, 'mark_history_cleaned').length, 1);
             assert.deepEqual(app.problems, []);
         } finally {
             await page.close();
             await app.backend.close();
         }
     });
