import assert from 'node:assert/strict';
import {test} from 'node:test';

import {toEntry} from '../../ui/lib/programs.js';
import {diskTexts, driveOf, freeableTexts, statusTexts} from '../../ui/lib/summary.js';

const entry = (id, mb) => toEntry({id, name : id, estimatedSizeKb : mb * 1024});
const PROGRAMS = [ entry('a', 1024), entry('b', 512), entry('c', 0) ];
const GROUPS = [
    {items : [ {sizeKb : 1024 * 300}, {sizeKb : 0} ]},
    {items : [ {sizeKb : 1024 * 200} ]},
];

test('status bar texts per view', () => {
    const base = {
        programs : PROGRAMS,
        startup : [ {enabled : true}, {enabled : false} ],
        lo : {groups : GROUPS, scanned : true},
        inShell : true
    };
    const cases = [
        [ 'all', '共 3 个程序 · 合计占用 1.5 GB' ],
        [ 'system', '共 3 个程序 · 合计占用 1.5 GB' ],
        [ 'startup', '共 2 个启动项 · 已启用 1 个' ],
        [ 'leftover', '共 2 组残留 · 3 项 · 合计 500 MB' ],
        [ 'settings', '澄岚 v2.0.0' ],
    ];
    for (const [view, left] of cases) {
        assert.deepEqual(statusTexts({...base, view}),
                         {left, right : '检测到 500 MB 残留可清理', showGo : true}, view);
    }
    const empty = {programs : [], startup : [], lo : {groups : [], scanned : false}, inShell : true};
    assert.deepEqual(statusTexts({...empty, view : 'all'}),
                     {left : '共 0 个程序 · 合计占用 0 MB', right : '残留尚未扫描', showGo : true});
    assert.equal(statusTexts({...empty, view : 'leftover'}).left, '残留清理 · 尚未扫描');
    const clean = {...empty, lo : {groups : [], scanned : true}};
    assert.deepEqual(statusTexts({...clean, view : 'leftover'}),
                     {left : '残留清理 · 未发现残留', right : '暂无残留，系统很干净', showGo : false});
    // A failed scan never reads as a clean machine, in the shell or in the demo.
    for (const inShell of [true, false]) {
        const failed = {...clean, inShell, lo : {groups : [], scanned : true, error : '拒绝访问。'}};
        assert.deepEqual(statusTexts({...failed, view : 'leftover'}),
                         {left : '残留清理 · 扫描失败', right : '残留扫描失败', showGo : true});
    }
    // Outside the shell an unscanned state never asks the user to go scanning.
    assert.equal(statusTexts({...empty, inShell : false, view : 'all'}).showGo, false);
});

test('freeable block counts leftovers and every ticked program', () => {
    assert.deepEqual(freeableTexts({groups : [], programs : PROGRAMS, checked : new Set()}), {
        total : '—',
        sub : '残留 — · 已选程序 —',
        title : '点击前往「大型软件」',
        target : 'large',
    });
    assert.deepEqual(
        freeableTexts({groups : GROUPS, programs : PROGRAMS, checked : new Set([ 'a', 'b', 'gone' ])}), {
            total : '2.0 GB',
            sub : '残留 500 MB · 已选程序 1.5 GB',
            title : '点击前往「残留清理」',
            target : 'leftover',
        });
});

test('drive letters from install paths and drive block texts', () => {
    const cases = [
        [ 'd:\\Games', 'D' ], [ 'C:/x', 'C' ], [ 'C:', null ], [ '\\\\server\\share', null ], [ '', null ],
        [ undefined, null ]
    ];
    for (const [path, want] of cases)
        assert.equal(driveOf(path), want, String(path));
    const GB = 1073741824;
    assert.deepEqual(diskTexts({drive : 'C:', system : true, total : 500 * GB, used : 123.45 * GB}), {
        name : '系统盘 C:',
        pct : 25,
        used : '123 GB',
        total : '500 GB',
    });
    assert.deepEqual(diskTexts({drive : 'D:', system : false, total : 64 * GB, used : 63.9 * GB}).name,
                     'D: 盘 · 所选程序');
});
