// The page in a plain browser (demo mode): frame, list views, search, sort, batch ticks,
// escaping, toasts, dialogs and keys.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {sampleLeftovers, samplePrograms, sampleStartup, sampleStoreApps} from '../../ui/backend/demo-data.js';
import {tagCount, toEntry} from '../../ui/lib/programs.js';

import {rowNames, startDemo, toastTexts, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const openDemo = () => demo.open();

const visibleSection = (page) =>
    page.$$eval('#content > .view', (els) => els.filter((e) => !e.hidden).map((e) => e.id));
const text = (page, sel) => page.$eval(sel, (e) => e.textContent);

const ENTRIES = [...samplePrograms(), ...sampleStoreApps() ].map((p) => toEntry(p));
const TOTAL = ENTRIES.length;

test('the frame renders every element with the demo data', async () => {
    const {page, problems} = await openDemo();
    assert.equal(await page.title(), '澄岚 PimbelClean');
    assert.equal(await page.getAttribute('html', 'lang'), 'zh-CN');
    const ids = [
        'titlebar',   'adminPill',     'winMin',        'winMax',        'winClose',
        'spaceGo',    'freeableTotal', 'freeableSub',   'driveName',     'drivePct',
        'driveBar',   'driveUsed',     'driveTotal',    'btnUpdate',     'toolbar',
        'q',          'sort',          'btnBatch',      'btnRefresh',    'content',
        'view-list',  'view-startup',  'view-leftover', 'view-settings', 'rows',
        'cbAll',      'batchbar',      'bkCount',       'bkSize',        'btnBatchCancel',
        'btnBatchGo', 'sbLeft',        'sbRight',       'sbGo',          'detail',
        'modalRoot',  'toastWrap',     'cntAll',        'cntRecent',     'cntLarge',
        'cntSystem',  'cntStore',      'cntStartup',    'cntLeftover',
    ];
    const missing = await page.evaluate((ids) => ids.filter((id) => !document.getElementById(id)), ids);
    assert.deepEqual(missing, []);

    assert.equal((await rowNames(page)).length, TOTAL);
    const badges =
        await page.$$eval('.badge', (els) => Object.fromEntries(els.map((e) => [e.id, e.textContent])));
    assert.deepEqual(badges, {
        cntAll : String(TOTAL),
        cntRecent : String(tagCount(ENTRIES, 'recent')),
        cntLarge : String(tagCount(ENTRIES, 'large')),
        cntSystem : String(tagCount(ENTRIES, 'system')),
        cntStore : String(tagCount(ENTRIES, 'store')),
        cntStartup : String(sampleStartup().length),
        cntLeftover : String(sampleLeftovers().length),
    });
    // The newest program is selected and shown in the drawer.
    const first = (await rowNames(page))[0];
    assert.equal(await page.$eval('#rows .row.sel .pname', (e) => e.textContent), first);
    assert.equal(await text(page, '#detail .dt-name'), first);
    assert.equal(await text(page, '#adminPill'), '管理员模式');
    assert.match(await text(page, '#sbLeft'), /^共 22 个程序 · 合计占用 \d+(\.\d)? GB$/);
    assert.match(await text(page, '#sbRight'), /^检测到 .+ 残留可清理$/);
    // An undated, unmeasured program keeps its placeholders.
    const undated = await page.$eval(
        '#rows .row:last-child',
        (r) => [r.querySelector('.c-size').textContent, r.querySelector('.c-date').textContent]);
    assert.deepEqual(undated, [ '计算中…', '—' ]);
    assert.deepEqual(problems, []); // includes CSP violations, which Chromium logs as errors
    await page.close();
});

test('navigation shows one section, the tool bar and drawer only on list views', async () => {
    const {page, problems} = await openDemo();
    const cases = [
        [ 'recent', 'view-list', true, tagCount(ENTRIES, 'recent') ],
        [ 'large', 'view-list', true, tagCount(ENTRIES, 'large') ],
        [ 'system', 'view-list', true, tagCount(ENTRIES, 'system') ],
        [ 'startup', 'view-startup', false, null ],
        [ 'leftover', 'view-leftover', false, null ],
        [ 'settings', 'view-settings', false, null ],
        [ 'store', 'view-list', true, tagCount(ENTRIES, 'store') ],
        [ 'all', 'view-list', true, TOTAL ],
    ];
    for (const [view, section, listy, rows] of cases) {
        await page.click(`.nav-btn[data-view="${view}"]`);
        assert.deepEqual(await visibleSection(page), [ section ], view);
        assert.equal(await page.$eval('.nav-btn.active', (e) => e.dataset.view), view);
        assert.equal(await page.isVisible('#toolbar'), listy, `${view} toolbar`);
        assert.equal(await page.isVisible('#detail'), listy, `${view} drawer`);
        if (rows !== null)
            assert.equal((await rowNames(page)).length, rows, view);
    }
    await page.click('.nav-btn[data-view="startup"]');
    const on = sampleStartup().filter((s) => s.enabled).length;
    assert.equal(await text(page, '#sbLeft'), `共 12 个启动项 · 已启用 ${on} 个`);
    await page.click('.nav-btn[data-view="settings"]');
    assert.equal(await text(page, '#sbLeft'), '澄岚 v2.0.0');
    await page.click('#sbGo');
    assert.deepEqual(await visibleSection(page), [ 'view-leftover' ]);
    assert.match(await text(page, '#sbLeft'), /^共 4 组残留 · \d+ 项 · 合计 /);
    // The freeable block leads to the leftovers while there are any.
    await page.click('.nav-btn[data-view="all"]');
    assert.equal(await page.getAttribute('#spaceGo', 'title'), '点击前往「残留清理」');
    await page.click('#spaceGo');
    assert.equal(await page.$eval('.nav-btn.active', (e) => e.dataset.view), 'leftover');
    assert.deepEqual(problems, []);
    await page.close();
});

test('search spans name, publisher and version and keeps the selection', async () => {
    const {page} = await openDemo();
    const selected = await text(page, '#detail .dt-name');
    await page.fill('#q', '腾讯');
    assert.deepEqual((await rowNames(page)).sort(), [ 'QQ', '微信', '腾讯会议' ].sort());
    await page.fill('#q', '  qq ');
    assert.deepEqual(await rowNames(page), [ 'QQ' ]);
    await page.fill('#q', '未知发布者');
    assert.deepEqual(await rowNames(page), [ '旧版驱动助手' ]);
    await page.fill('#q', 'no such program');
    assert.equal(await page.$$eval('#rows .row', (r) => r.length), 0);
    assert.match(await text(page, '#rows'),
                 /没有找到匹配的程序.*换个关键词，或清空搜索条件再试一次/);
    assert.equal(await text(page, '#detail .dt-name'), selected);
    await page.fill('#q', '');
    assert.equal((await rowNames(page)).length, TOTAL);
    await page.close();
});

test('the three sorts', async () => {
    const {page} = await openDemo();
    const collator = new Intl.Collator('zh');
    await page.selectOption('#sort', 'name_asc');
    assert.deepEqual(await rowNames(page), ENTRIES.map((e) => e.name).sort(collator.compare));
    await page.selectOption('#sort', 'size_desc');
    const bySize = [...ENTRIES ].sort((a, b) => b.size - a.size).map((e) => e.name);
    assert.deepEqual(await rowNames(page), bySize);
    await page.selectOption('#sort', 'date_desc');
    const dates = await page.$$eval('#rows .row .c-date', (els) => els.map((e) => e.textContent));
    assert.equal(dates.at(-1), '—');
    const real = dates.slice(0, -1);
    assert.deepEqual(real, [...real ].sort().reverse());
    await page.close();
});

test('batch ticks: select-all works on the filtered view and ticks elsewhere survive', async () => {
    const {page} = await openDemo();
    await page.click('#btnBatch');
    assert.equal(await page.isVisible('#batchbar'), true);
    assert.equal(await page.$eval('#btnBatchGo', (b) => b.disabled), true);
    // Tick 微信 (not a large program) by clicking its row.
    await page.click('#rows .row:has-text("微信")');
    assert.equal(await text(page, '#bkCount'), '1');
    const selectedBefore = await text(page, '#detail .dt-name');

    await page.click('.nav-btn[data-view="large"]');
    const large = tagCount(ENTRIES, 'large');
    const state = () => page.$eval('#cbAll', (b) => [b.checked, b.indeterminate]);
    assert.deepEqual(await state(), [ false, false ]);
    assert.equal(await text(page, '#bkCount'), '0');
    await page.click('#rows .row:first-child .rcb');
    assert.deepEqual(await state(), [ false, true ]);
    await page.click('#cbAll');
    assert.deepEqual(await state(), [ true, false ]);
    assert.equal(await page.$$eval('#rows .rcb[aria-checked="true"]', (c) => c.length), large);
    assert.equal(await text(page, '#bkCount'), String(large));
    assert.equal(await page.$eval('#btnBatchGo', (b) => b.disabled), false);
    // The sidebar counts every tick, the bar only the view's.
    const largeMB = ENTRIES.filter((e) => e.tags.includes('large')).reduce((n, e) => n + e.size, 0);
    const wechat = ENTRIES.find((e) => e.name === '微信');
    assert.equal(await text(page, '#bkSize'), `${((largeMB) / 1024).toFixed(1)} GB`);
    assert.match(await text(page, '#freeableSub'),
                 new RegExp(`已选程序 ${((largeMB + wechat.size) / 1024).toFixed(1)} GB$`));
    // Row clicks in batch mode never move the selection.
    assert.equal(await text(page, '#detail .dt-name'), selectedBefore);

    await page.fill('#q', 'no such program');
    assert.equal(await page.$eval('#btnBatchGo', (b) => b.disabled), true);
    await page.fill('#q', '');
    await page.click('#cbAll'); // untick the large view only
    await page.click('.nav-btn[data-view="all"]');
    assert.deepEqual(await page.$$eval('#rows .row:has(.rcb[aria-checked="true"]) .pname',
                                       (e) => e.map((x) => x.textContent)),
                     [ '微信' ]);
    await page.click('#btnBatch');
    await page.click('#btnBatch');
    assert.equal(await page.$$eval('#rows .rcb[aria-checked="true"]', (c) => c.length), 0);
    await page.close();
});

test('markup in back-end texts is shown literally and never runs', async () => {
    const {page, problems} = await openDemo();
    const evil = {
        id : 'hkcu:"><img src=x onerror="window.__pwned=1">',
        name : '<img src=x onerror=alert(1)>',
        publisher : '"><svg onload=alert(2)>',
        version : "' onmouseover='alert(3)",
        installDate : '<b>2025</b>',
        installLocation : 'C:\\<script>alert(4)</script>',
        uninstallString : '',
        quietUninstallString : '',
        estimatedSizeKb : 2048,
        hive : 'hkcu',
        iconSource : '',
        iconIndex : 0,
        system : false,
    };
    await page.evaluate((p) => window.appDebug.loadPrograms([ p ]), evil);
    await page.waitForFunction((id) => document.querySelector('#rows .row')?.dataset.id === id, evil.id);
    const row = await page.$eval('#rows .row', (r) => ({
                                                   id : r.dataset.id,
                                                   name : r.querySelector('.pname').textContent,
                                                   title : r.querySelector('.pname').title,
                                                   sub : r.querySelector('.n2').textContent,
                                                   date : r.querySelector('.c-date').textContent,
                                               }));
    assert.deepEqual(row, {
        id : evil.id,
        name : evil.name,
        title : evil.name,
        sub : `${evil.publisher} · v${evil.version}`,
        date : evil.installDate,
    });
    assert.equal(await text(page, '#detail .dt-name'), evil.name);
    assert.equal(await page.$eval('#detail .fv.mono', (e) => [e.textContent, e.title].join('|')),
                 `${evil.installLocation}|${evil.installLocation}`);
    await page.hover('#rows .row');
    assert.equal(
        await page.$$eval('img[src="x"], #rows svg, #rows b, #detail b, #detail script', (e) => e.length), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    // The evil id still selects its row.
    await page.click('#rows .row');
    assert.equal(await page.$eval('#rows .row.sel', (r) => r.dataset.id), evil.id);
    assert.deepEqual(problems, []);
    await page.close();
});

test('toasts stack and leave after 2.2 s; unhandled failures become toasts', async () => {
    const {page} = await openDemo();
    // The toasts' time is the page clock's, held still while they appear and then moved on by hand:
    // the 2.2 s are measured exactly, whatever the load of the machine.
    await page.clock.install();
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    const path = await page.evaluate(
        () => window.appDebug.programs.find((e) => e.id === window.appDebug.state.sel).path);
    await page.click('[data-dact="open"]');
    await page.evaluate(() => {
        Promise.reject(new Error('boom'));
        Promise.reject('plain text');
        Promise.reject();
    });
    await waitToast(page, '操作失败：未知错误');
    assert.deepEqual(await toastTexts(page), [
        `已在资源管理器中打开：${path}（演示）`,
        '操作失败：boom',
        '操作失败：plain text',
        '操作失败：未知错误',
    ]);
    const tops =
        await page.$$eval('#toastWrap .toast', (els) => els.map((e) => e.getBoundingClientRect().top));
    assert.ok(tops.every((t, i) => i === 0 || t > tops[i - 1]), 'later toasts sit below earlier ones');
    const shown = () => page.$$eval('#toastWrap .toast', (els) => els.map((e) => e.className));
    await page.clock.runFor(2199);
    assert.deepEqual(await shown(), Array(4).fill('toast'));
    await page.clock.runFor(1); // they fade out, then leave
    assert.deepEqual(await shown(), Array(4).fill('toast out'));
    await page.clock.runFor(260);
    assert.deepEqual(await shown(), []);
    await page.clock.resume();

    // A program without any install folder says so instead of calling the back end.
    await page.click('#rows .row:has-text("Microsoft Visual C++")');
    await page.click('[data-dact="open"]');
    await waitToast(page, '该程序未提供安装目录');

    // The update check cannot run in a browser and says so.
    await page.click('#btnUpdate');
    await waitToast(page, '正在检查更新…');
    await waitToast(page, '浏览器演示模式下无法检查更新');
    await page.close();
});

test('dialogs: backdrop and close actions, confirmation answers, restore of the earlier dialog', async () => {
    const {page} = await openDemo();
    const shown = () => page.isVisible('#modalRoot');
    // The row's uninstall button opens the (not yet wired) flow dialog for that program.
    await page.hover('#rows .row:first-child');
    await page.click('#rows .row:first-child [data-action="uninstall"]');
    assert.equal(await shown(), true);
    assert.equal(await page.evaluate(() => window.appDebug.state.modal.jobs.length), 1);
    await page.mouse.click(8, 790); // the dimmed backdrop
    assert.equal(await shown(), false);
    assert.equal(await page.evaluate(() => window.appDebug.state.modal), null);
    await waitToast(page, '已取消操作');

    const ask = (opts) => page.evaluate((o) => {
        window.__answer = undefined;
        window.appDebug.confirm(o).then((a) => { window.__answer = a; });
    }, opts);
    await ask({title : '清空卸载历史', message : '第一行\n第二行', confirmText : '清空历史'});
    assert.equal(await text(page, '.dlg .dlg-title'), '清空卸载历史');
    assert.equal(await page.$eval('.confirm-msg', (e) => e.innerText), '第一行\n第二行');
    assert.equal(await page.$eval('[data-confirm="yes"]', (b) => [b.textContent, b.className].join('|')),
                 '清空历史|btn danger');
    await page.click('[data-confirm="yes"]');
    assert.equal(await page.evaluate(() => window.__answer), true);
    assert.equal(await shown(), false);

    // With the restore flag, cancel brings back the flow dialog with its state.
    await page.click('[data-dact="force"]');
    const flowTitle = await text(page, '.dlg .dlg-title');
    await ask({title : '确认清理残留', message : 'x', restore : true, danger : false});
    assert.equal(await page.$eval('.dlg .dlg-tile', (e) => e.textContent), '?');
    await page.click('[data-confirm="no"]');
    assert.equal(await page.evaluate(() => window.__answer), false);
    assert.equal(await text(page, '.dlg .dlg-title'), flowTitle);
    assert.equal(await page.evaluate(() => window.appDebug.state.modal.force), true);
    await page.click('.dlg [data-act="closeModal"]');
    assert.equal(await shown(), false);

    // A confirmation closed by the backdrop answers false instead of hanging.
    await ask({title : 't', message : 'm'});
    await page.mouse.click(8, 790);
    assert.equal(await page.evaluate(() => window.__answer), false);
    await page.close();
});

test('F5 refreshes and Ctrl+F focuses the search on list views only', async () => {
    const {page} = await openDemo();
    // Runs after the page's own handler, so it sees whether the key was taken from the browser.
    await page.evaluate(
        () => window.addEventListener('keydown', (e) => { window.__taken = e.defaultPrevented; }));
    await page.keyboard.press('F5');
    assert.equal(await page.evaluate(() => window.__taken), true);
    await waitToast(page, '正在重新扫描已安装程序…');
    await waitToast(page, '已发现 18 个程序');
    await page.keyboard.press('Control+f');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'q');

    await page.waitForFunction(() => document.querySelectorAll('#toastWrap .toast').length === 0);

    // On other views both keys are left to the browser.
    await page.click('.nav-btn[data-view="settings"]');
    await page.keyboard.press('Control+f');
    assert.equal(await page.evaluate(() => window.__taken), false);
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'q');
    await page.keyboard.press('F5');
    assert.equal(await page.evaluate(() => window.__taken), false);
    await page.waitForTimeout(300);
    assert.deepEqual(await toastTexts(page), []);
    await page.close();
});

test('long lists keep only nearby rows in the document yet scroll, tick and select over all', async () => {
    const {page, problems} = await openDemo();
    const many = samplePrograms();
    const list = Array.from({length : 600}, (_, i) => ({
                                                ...many[i % many.length],
                                                id : `hkcu:Bulk${i}`,
                                                name : `批量程序 ${String(i).padStart(3, '0')}`
                                            }));
    await page.evaluate((l) => window.appDebug.loadPrograms(l), list);
    await page.selectOption('#sort', 'name_asc');
    const inDom = () => page.$$eval('#rows .row', (r) => r.map((x) => x.querySelector('.pname').textContent));
    const first = await inDom();
    assert.ok(first.length < 100, `rows in the document: ${first.length}`);
    assert.equal(first[0], '批量程序 000');

    await page.$eval('#content', (c) => { c.scrollTop = c.scrollHeight; });
    await page.waitForFunction(
        () => [...document.querySelectorAll('#rows .pname')].some((e) => e.textContent === '批量程序 599'));
    const last = await page.$eval('#rows .row:last-child', (r) => {
        const box = r.getBoundingClientRect();
        const view = document.getElementById('content').getBoundingClientRect();
        return box.bottom <= view.bottom + 1 && box.top >= view.top;
    });
    assert.ok(last, 'the last row is scrolled into view');

    await page.click('#rows .row:last-child');
    assert.equal(await page.textContent('#detail .dt-name'), '批量程序 599');
    await page.click('#btnBatch');
    await page.click('#cbAll');
    assert.equal(await page.textContent('#bkCount'), '600');
    await page.$eval('#content', (c) => { c.scrollTop = 0; });
    await page.waitForFunction(() => document.querySelector('#rows .pname')?.textContent === '批量程序 000');
    assert.equal(await page.$$eval('#rows .rcb[aria-checked="false"]', (c) => c.length), 0);
    assert.deepEqual(problems, []);
    await page.close();
});

test('rows refilled in place show exactly what freshly made rows show', async () => {
    const {page, problems} = await openDemo();
    const rowsNow = () => page.$$eval('#rows > *', (rows) => rows.map((r) => r.outerHTML));
    // Throws the rows away, so the next render makes every row anew.
    const freshRows = async () => {
        await page.evaluate(() => {
            document.getElementById('rows').replaceChildren();
            window.appDebug.render.rows();
        });
        return rowsNow();
    };
    const dot =
        'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
    const steps = [
        [ 'search', () => page.fill('#q', '腾讯') ],
        [ 'no match', () => page.fill('#q', '没有这个程序') ],
        [ 'search cleared', () => page.fill('#q', '') ],
        [ 'sorted by size', () => page.selectOption('#sort', 'size_desc') ],
        [ 'sorted by name', () => page.selectOption('#sort', 'name_asc') ],
        [ 'selection', () => page.click('#rows .row:nth-child(4)') ],
        [
            'icons and a measured size', () => page.evaluate(
                                             (url) => {
                                                 const ps = window.appDebug.programs;
                                                 ps[0].icon = url;
                                                 ps[5].icon = url;
                                                 ps[9].size = 5000;
                                                 ps[9].tags = [ 'large' ];
                                                 window.appDebug.render.rows();
                                             },
                                             dot)
        ],
        [ 'system view', () => page.click('.nav-btn[data-view="system"]') ],
        [
            'batch ticks',
            async () => {
                await page.click('.nav-btn[data-view="all"]');
                await page.click('#btnBatch');
                await page.click('#rows .row:nth-child(2) .rcb');
                await page.click('#rows .row:nth-child(5)');
            }
        ],
        [ 'sorted by date', () => page.selectOption('#sort', 'date_desc') ],
    ];
    for (const [what, step] of steps) {
        await step();
        const refilled = await rowsNow();
        assert.ok(refilled.length > 0, what);
        assert.deepEqual(refilled, await freshRows(), what);
    }
    assert.deepEqual(problems, []);
    await page.close();
});
