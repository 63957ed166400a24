// Packaged (Store) apps in a plain browser (demo mode): their sidebar view and count, the chip in
// "全部软件", the drawer of one Windows will not remove, and a removal through the flow.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {sampleStoreApps} from '../../ui/backend/demo-data.js';
import {STORE_SYSTEM_REASON} from '../../ui/lib/programs.js';

import {rowNames, startDemo, toastTexts, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const STORE_NAMES = sampleStoreApps().map((p) => p.name);

async function selectRow(page, name) {
    await page.fill('#q', name);
    await page.click(`#rows .row:has-text("${name}")`);
    await page.fill('#q', '');
}

test('the "应用商店" view lists the packaged apps, which carry its chip in "全部软件"', async () => {
    const {page, problems} = await demo.open();
    assert.equal(await text(page, '#cntStore'), String(STORE_NAMES.length));
    await page.click('.nav-btn[data-view="store"]');
    assert.deepEqual((await rowNames(page)).sort(), STORE_NAMES.slice().sort());
    await page.click('.nav-btn[data-view="all"]');
    const chips = await page.$$eval(
        '#rows .row',
        (rows) => rows.map(
            (r) => [r.querySelector('.pname').textContent, r.querySelector('.n1 .chip')?.textContent ?? '']));
    for (const name of STORE_NAMES)
        assert.deepEqual(chips.find(([ n ]) => n === name), [ name, '应用商店' ], name);
    assert.ok(chips.some(([, chip ]) => chip !== '应用商店'), 'registry programs keep their own chips');
    // Windows' own package is also a system component.
    await page.click('.nav-btn[data-view="system"]');
    assert.ok((await rowNames(page)).includes('Windows 外壳体验主机'));
    assert.deepEqual(problems, []);
    await page.close();
});

test('a package Windows will not remove: "卸载" disabled with the reason, no forced removal', async () => {
    const {page, problems} = await demo.open();
    await selectRow(page, 'Windows 外壳体验主机');
    assert.equal(await page.$eval('[data-dact="uninstall"]', (b) => b.disabled), true);
    assert.equal(await text(page, '#dtBlocked'), STORE_SYSTEM_REASON);
    assert.equal(await page.$('[data-dact="force"]'), null);
    // The row's own button reaches the flow, which refuses with the same reason.
    await page.fill('#q', 'Windows 外壳体验主机');
    await page.click('#rows .row .row-un', {force : true});
    await waitToast(page, `「Windows 外壳体验主机」无法卸载：${STORE_SYSTEM_REASON}`);
    assert.equal(await page.$('.dlg'), null);
    // A removable packaged app has "卸载" but still no forced removal.
    await page.fill('#q', '');
    await selectRow(page, '青梧便签');
    assert.equal(await page.$eval('[data-dact="uninstall"]', (b) => b.disabled), false);
    assert.equal(await page.$('[data-dact="force"]'), null);
    assert.equal(await page.$('#dtBlocked'), null);
    assert.deepEqual(problems, []);
    await page.close();
});

test('removing a packaged app runs the flow to its end and drops it from the list', async () => {
    const {page, problems} = await demo.open();
    await page.evaluate(() => { window.appDebug.demo.scan = () => []; });
    await selectRow(page, '云岚天气');
    await page.click('[data-dact="uninstall"]');
    assert.equal(await text(page, '.dlg-title'), '卸载 云岚天气');
    await page.click('[data-act="startProgress"]');
    await page.waitForSelector('[data-act="startRealDone"], [data-act="finishClose"]', {timeout : 10000});
    if (await page.$('[data-act="startRealDone"]'))
        await page.click('[data-act="startRealDone"]');
    await page.click('[data-act="finishClose"]');
    await page.waitForFunction((n) => document.getElementById('cntStore').textContent === n,
                               String(STORE_NAMES.length - 1));
    assert.match((await toastTexts(page)).join('|'), /已卸载「云岚天气」/);
    await page.click('.nav-btn[data-view="store"]');
    assert.ok(!(await rowNames(page)).includes('云岚天气'));
    assert.deepEqual(problems, []);
    await page.close();
});
