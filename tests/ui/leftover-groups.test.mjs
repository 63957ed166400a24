import assert from 'node:assert/strict';
import {test} from 'node:test';

import {groupSubline, itemAmount, leftoverCards, removeItems} from '../../ui/lib/leftover-groups.js';

const item = (id, kind, sizeKb, count) => ({id, kind, path : id, sizeKb, count, confidence : 'high'});
const g = (id, kind, items, totals) => ({id, kind, name : id, uninstalledAt : '', items, ...totals});

test('removing items drops emptied groups and recomputes only the groups that lost some', () => {
    const a = g('a', 'history',
                [ item('a1', 'folder', 100, 3), item('a2', 'reg', 0, 5), item('a3', 'file', 10, 1) ],
                {sizeKb : 999, fileCount : 999, regCount : 999});
    const b = g('b', 'history', [ item('b1', 'folder', 1, 1) ], {sizeKb : 7, fileCount : 7, regCount : 7});
    const c = g('c', 'shortcuts', [ item('c1', 'file', 2, 1) ], {sizeKb : 2, fileCount : 1, regCount : 0});
    const {groups, emptied} = removeItems([ a, b, c ], new Set([ 'a3', 'b1', 'nope' ]));
    assert.deepEqual(emptied.map((x) => x.id), [ 'b' ]);
    assert.deepEqual(groups.map((x) => [x.id, x.sizeKb, x.fileCount, x.regCount]),
                     [ [ 'a', 100, 3, 5 ], [ 'c', 2, 1, 0 ] ]);
    assert.equal(groups[1], c); // untouched groups keep the scan's record
});

test('group sub-lines, item amounts and cards', () => {
    const now = Date.parse('2026-03-10T12:00:00Z');
    const h = {kind : 'history', uninstalledAt : '2026-03-08T12:00:00Z', fileCount : 12, regCount : 3};
    assert.equal(groupSubline(h, now), '2 天前卸载 · 12 个文件 · 3 项注册表');
    assert.equal(groupSubline({...h, uninstalledAt : 'garbage'}, now), '12 个文件 · 3 项注册表');
    assert.equal(groupSubline({kind : 'shortcuts', fileCount : 4}, now), '4 个指向不存在程序的快捷方式');
    assert.deepEqual(
        [ item('x', 'reg', 0, 14), item('x', 'folder', 2048, 1), item('x', 'folder', 2048, 96) ].map(
            itemAmount),
        [ '14 项', '2 MB', '96 个 · 2 MB' ]);
    assert.deepEqual(leftoverCards([], false),
                     {size : '—', files : '尚未扫描', reg : '—', time : '尚未扫描'});
    assert.deepEqual(leftoverCards([], true), {size : '—', files : '未发现残留', reg : '—', time : '刚刚'});
    // A failed scan looked nowhere: it never reads as "nothing found".
    assert.equal(leftoverCards([], true, '拒绝访问。').files, '扫描失败');
    const groups =
        [ g('a', 'history', [ item('1', 'folder', 1024 * 1024, 1200), item('2', 'reg', 0, 1500) ], {}) ];
    assert.deepEqual(leftoverCards(groups, true),
                     {size : '1.0 GB', files : '共 1,200 个文件 / 快捷方式', reg : '1,500', time : '刚刚'});
});
