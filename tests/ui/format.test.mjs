import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fmtClock, fmtCount, fmtDiskGB, fmtFreed, fmtKB, fmtMB, relTime} from '../../ui/lib/format.js';

test('sizes from megabytes switch to GB at 1024 MB and drop the decimal at 100 GB', () => {
    const cases = [
        [ 0, '0 MB' ],
        [ 0.4, '0 MB' ],
        [ 512.5, '513 MB' ],
        [ 1023.6, '1024 MB' ],
        [ 1024, '1.0 GB' ],
        [ 1536, '1.5 GB' ],
        [ 102399, '100.0 GB' ],
        [ 102400, '100 GB' ],
        [ 1048576, '1024 GB' ],
        [ undefined, '0 MB' ],
    ];
    for (const [mb, want] of cases)
        assert.equal(fmtMB(mb), want, `fmtMB(${mb})`);
});

test('kilobyte sizes follow the megabyte rule', () => {
    assert.equal(fmtKB(0), '0 MB');
    assert.equal(fmtKB(1048064), '1024 MB'); // 1023.5 MB rounds up but stays below the GB switch
    assert.equal(fmtKB(1048576), '1.0 GB');
});

test('freed space keeps small amounts in KB, never below 1 KB', () => {
    const cases = [
        [ 0, '0 MB' ],
        [ 0.2, '1 KB' ],
        [ 512.6, '513 KB' ],
        [ 1023.4, '1023 KB' ],
        [ 1024, '1 MB' ],
        [ 2097152, '2.0 GB' ],
    ];
    for (const [kb, want] of cases)
        assert.equal(fmtFreed(kb), want, `fmtFreed(${kb})`);
});

test('drive sizes in GB from bytes', () => {
    assert.equal(fmtDiskGB(0), '0.0 GB');
    assert.equal(fmtDiskGB(53687091200), '50.0 GB');
    assert.equal(fmtDiskGB(511101108224), '476 GB');
});

test('relative uninstall times', () => {
    const now = Date.parse('2025-06-30T12:00:00Z');
    const daysAgo = (d) => new Date(now - d * 86400000).toISOString();
    const cases = [
        [ '', '' ],
        [ 'not a date', '' ],
        [ daysAgo(0), '刚刚卸载' ],
        [ daysAgo(0.9), '刚刚卸载' ],
        [ daysAgo(-3), '刚刚卸载' ], // clock skew: a stamp from the future
        [ daysAgo(1), '昨天卸载' ],
        [ daysAgo(1.99), '昨天卸载' ],
        [ daysAgo(29), '29 天前卸载' ],
        [ daysAgo(30), '1 个月前卸载' ],
        [ daysAgo(45), '2 个月前卸载' ], // 1.5 months rounds up
        [ daysAgo(364), '12 个月前卸载' ],
        [ daysAgo(365), '1 年前卸载' ],
        [ daysAgo(729), '1 年前卸载' ],
        [ daysAgo(730), '2 年前卸载' ],
    ];
    for (const [stamp, want] of cases)
        assert.equal(relTime(stamp, now), want, `relTime(${stamp})`);
    assert.equal(relTime('2025-06-29T12:00:00Z', now), '昨天卸载'); // the back end's stamp form
});

test('digit grouping and clock time', () => {
    assert.equal(fmtCount(1208), '1,208');
    assert.equal(fmtCount(1234567), '1,234,567');
    assert.equal(fmtCount(7), '7');
    assert.equal(fmtClock(new Date(2025, 0, 2, 3, 4, 5)), '03:04:05');
    assert.equal(fmtClock(new Date(2025, 0, 2, 23, 59, 9)), '23:59:09');
});
