// The leftover step of the uninstall flow with 500 items in headless Chromium (demo mode): opening
// the item list, ticking the select-all box (re-renders the list) and ticking one item. Prints
// medians, the one-frame target, and the ratio to a reference measured in the same run (assigning
// the finished markup of the list).
// Run: node bench/page/leftover-step.bench.mjs   (PIMBEL_BENCH_SMOKE=1: one run over 50 items)

import {startDemo} from '../../tests/e2e/harness.mjs';

const SMOKE = Boolean(process.env.PIMBEL_BENCH_SMOKE);
const ITEMS = Number(process.env.BENCH_ITEMS) || (SMOKE ? 50 : 500);
const OPEN_RUNS = SMOKE ? 1 : 5;
const TICK_RUNS = SMOKE ? 1 : 25;
const TARGET_MS = 16;

const median = (xs) => {
    const s = [...xs ].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
};

const demo = await startDemo();
try {
    const {page} = await demo.open();
    await page.evaluate((n) => {
        window.__open = [];
        let t0 = null;
        // The list dialog is shown and filled in the job that received the scan's answer; the
        // observer runs right after that job, where style and layout are forced and timed.
        new MutationObserver(() => {
            if (t0 === null || !document.getElementById('stepItems'))
                return;
            document.getElementById('stepItems').getBoundingClientRect();
            window.__open.push(performance.now() - t0);
            t0 = null;
        }).observe(document.getElementById('modalRoot'), {childList : true});
        window.appDebug.demo.scan = (job) => {
            const items = Array.from(
                {length : n},
                (_, i) => ({
                    id : `${job.id}|${i}`,
                    kind : [ 'folder', 'reg', 'file' ][i % 3],
                    path : `C:\\Users\\bench\\AppData\\Roaming\\Vendor ${i % 40}\\${job.name}\\part-${i}`,
                    sizeKb : (i * 7919) % 100000,
                    count : (i % 50) + 1,
                    confidence : i % 5 === 0 ? 'low' : 'high',
                }));
            t0 = performance.now();
            return items;
        };
    }, ITEMS);

    for (let run = 0; run < OPEN_RUNS; run++) {
        await page.click('#rows .row:first-child');
        await page.click('[data-dact="uninstall"]');
        await page.click('[data-act="startProgress"]');
        await page.waitForSelector('#stepRows .lo-item', {timeout : 20000});
        await page.waitForFunction((n) => window.__open.length === n, run + 1);
        if (run < OPEN_RUNS - 1)
            await page.evaluate(() => document.querySelector('.dlg-x').click());
    }

    const result = await page.evaluate(({runs}) => {
        const list = document.getElementById('stepRows');
        const all = () => document.getElementById('stepAll');
        const layout = () => list.getBoundingClientRect().height + document.body.offsetHeight;
        const time = (fn) => {
            const t0 = performance.now();
            fn();
            layout();
            return performance.now() - t0;
        };
        const selectAll = [];
        const one = [];
        const reference = [];
        for (let i = 0; i < runs; i++) {
            selectAll.push(time(() => all().click()));
            one.push(time(() => list.querySelector('[data-item]').click()));
            const markup = list.innerHTML;
            list.innerHTML = '';
            layout();
            reference.push(time(() => { list.innerHTML = markup; }));
        }
        return {selectAll, one, reference, rows : list.children.length};
    }, {runs : TICK_RUNS});

    const open = median(await page.evaluate(() => window.__open));
    const all = median(result.selectAll);
    const one = median(result.one);
    const ref = median(result.reference);
    console.log(`items: ${ITEMS}, rows in the list: ${result.rows}, open runs: ${OPEN_RUNS}, tick runs: ${
        TICK_RUNS}`);
    console.log(`open the item list  median ${open.toFixed(2)} ms  (target ≤ ${TARGET_MS} ms)  ${
        (open / ref).toFixed(2)}× reference`);
    console.log(`select-all tick     median ${all.toFixed(2)} ms  (target ≤ ${TARGET_MS} ms)  ${
        (all / ref).toFixed(2)}× reference`);
    console.log(`single item tick    median ${one.toFixed(2)} ms  (target ≤ ${TARGET_MS} ms)  ${
        (one / ref).toFixed(2)}× reference`);
    console.log(`reference (markup assignment of the list)  median ${ref.toFixed(2)} ms`);
} finally {
    await demo.close();
}
