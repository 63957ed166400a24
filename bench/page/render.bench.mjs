// Rendering speed of the program list with 2,000 programs in headless Chromium: a full render of
// the rows and the re-render after one search keystroke. Prints medians, the targets, and the
// ratio to a reference measured in the same run (assigning the finished markup of the rows the
// render put in the document: only those near the view are, the rest is padding).
// Run: node bench/page/render.bench.mjs   (PIMBEL_BENCH_SMOKE=1: one run over 200 programs)

import {startDemo} from '../../tests/e2e/harness.mjs';

const SMOKE = Boolean(process.env.PIMBEL_BENCH_SMOKE);
const PROGRAMS = SMOKE ? 200 : 2000;
const RUNS = SMOKE ? 1 : 25;
const TARGET_FULL_MS = 100;
const TARGET_KEY_MS = 16;

function programs(n) {
    const pubs = [
        '腾讯', 'Microsoft Corporation', 'Adobe', '金山办公', '网易', 'Valve Corporation', '',
        'Blender Foundation'
    ];
    const words =
        [ '微信', 'Studio', '播放器', 'Office', 'Runtime', '助手', 'Editor', '云盘', 'Driver', '输入法' ];
    return Array.from(
        {length : n},
        (_, i) => ({
            id : `hklm64:{${String(i).padStart(8, '0')}-BENCH}`,
            name : `${words[i % words.length]} ${words[(i * 7) % words.length]} ${i}`,
            publisher : pubs[i % pubs.length],
            version : `${i % 30}.${i % 7}.${i}`,
            installDate :
                i % 17 === 0 ? '' : new Date(Date.now() - (i % 900) * 86400000).toISOString().slice(0, 10),
            installLocation : `C:\\Program Files\\Bench\\App${i}`,
            uninstallString : `C:\\Program Files\\Bench\\App${i}\\uninstall.exe`,
            quietUninstallString : '',
            estimatedSizeKb : (i * 7919) % (3 * 1024 * 1024),
            hive : 'hklm64',
            iconSource : '',
            iconIndex : 0,
            system : i % 13 === 0,
        }));
}

const median = (xs) => {
    const s = [...xs ].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
};

const demo = await startDemo();
try {
    const {page} = await demo.open();
    await page.evaluate((list) => window.appDebug.loadPrograms(list), programs(PROGRAMS));

    const result = await page.evaluate(({runs}) => {
        const rows = document.getElementById('rows');
        const q = document.getElementById('q');
        const layout = () => rows.getBoundingClientRect().height + document.body.offsetHeight;
        const time = (fn) => {
            const t0 = performance.now();
            fn();
            layout(); // include style and layout, not only script
            return performance.now() - t0;
        };
        const full = [];
        const reference = [];
        const keystroke = [];
        for (let i = 0; i < runs; i++) {
            window.appDebug.state.q = '';
            q.value = '';
            full.push(time(() => window.appDebug.render.rows()));
            const markup = rows.innerHTML;
            rows.innerHTML = '';
            layout();
            reference.push(time(() => { rows.innerHTML = markup; }));
            // One keystroke: "微" then "微信" narrows the list, as typing does.
            q.value = '微';
            q.dispatchEvent(new Event('input'));
            layout();
            q.value = '微信';
            keystroke.push(time(() => q.dispatchEvent(new Event('input'))));
        }
        return {full, reference, keystroke, shown : rows.children.length};
    }, {runs : RUNS});

    const full = median(result.full);
    const ref = median(result.reference);
    const key = median(result.keystroke);
    console.log(`programs: ${PROGRAMS}, runs: ${RUNS}, rows after the keystroke: ${result.shown}`);
    console.log(`full render        median ${full.toFixed(2)} ms  (target ≤ ${TARGET_FULL_MS} ms)  ${
        (full / ref).toFixed(2)}× reference`);
    console.log(`search keystroke   median ${key.toFixed(2)} ms  (target ≤ ${TARGET_KEY_MS} ms)  ${
        (key / ref).toFixed(2)}× reference`);
    console.log(`reference (markup assignment of the painted rows)  median ${ref.toFixed(2)} ms`);
} finally {
    await demo.close();
}
