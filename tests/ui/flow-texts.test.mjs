import assert from 'node:assert/strict';
import {test} from 'node:test';

import {
    cleanMessage,
    cleanSummary,
    exitLine,
    forceGoEnabled,
    forceLogLines,
    jobChips,
    leftoverTiles,
    processFact,
    quarantineNote,
    resultTexts,
    selectAllState,
    sharedWarning,
    stepStates,
} from '../../ui/lib/flow-texts.js';

const marks = (c, o) => stepStates(c, o).map((s) => `${s.state}:${s.mark}:${s.lineDone ? 1 : 0}`).join(' ');

test('step bar: done steps show a check, the skipped third step a dash and an undone line', () => {
    assert.equal(marks(0), 'active:1:0 plain:2:0 plain:3:0');
    assert.equal(marks(1), 'done:✓:0 active:2:1 plain:3:0');
    assert.equal(marks(3), 'done:✓:0 done:✓:1 done:✓:1');
    assert.equal(marks(2, {skipped : true}), 'done:✓:0 done:✓:1 skipped:—:0');
});

test('exit line: unknown codes and missing answers', () => {
    assert.equal(exitLine({exitCode : 3, elapsedMs : 12345}), '退出码 3 · 用时 12.3 s');
    assert.equal(exitLine({exitCode : null, elapsedMs : 50}), '退出码 未知 · 用时 0.1 s');
    assert.equal(exitLine(null), '退出码 未知 · 用时 0.0 s');
});

test('batch chips: six names and a count of the rest', () => {
    const jobs = Array.from({length : 9}, (_, i) => ({name : `p${i}`}));
    assert.deepEqual(jobChips(jobs), {names : [ 'p0', 'p1', 'p2', 'p3', 'p4', 'p5' ], more : 3});
    assert.deepEqual(jobChips(jobs.slice(0, 2)), {names : [ 'p0', 'p1' ], more : 0});
});

test('leftover tiles and the select-all rule ignore low-confidence items', () => {
    const items = [
        {id : 'a', kind : 'folder', count : 1200, confidence : 'high'},
        {id : 'b', kind : 'file', count : 1, confidence : 'low'},
        {id : 'c', kind : 'reg', count : 7, confidence : 'high'},
        {id : 'd', kind : 'other', count : 2, confidence : 'medium'},
    ];
    assert.deepEqual(leftoverTiles(items), {files : '1,203 个', folders : '1 个', regs : '7 项'});
    const cases = [
        [ [], {checked : false, indeterminate : false, empty : false} ],
        [ [ 'a' ], {checked : false, indeterminate : true, empty : false} ],
        [ [ 'a', 'c', 'd' ], {checked : true, indeterminate : false, empty : false} ],
        [ [ 'a', 'c', 'd', 'b' ], {checked : true, indeterminate : false, empty : false} ],
        [ [ 'b' ], {checked : false, indeterminate : false, empty : false} ],
    ];
    for (const [ticked, want] of cases)
        assert.deepEqual(selectAllState(items, new Set(ticked)), want, ticked.join());
    const lowOnly = items.filter((it) => it.confidence === 'low');
    assert.deepEqual(selectAllState(lowOnly, new Set()),
                     {checked : false, indeterminate : false, empty : true});
});

test('cleaning question and summary', () => {
    assert.equal(cleanMessage({count : 3, kb : 1258291, low : 0, restore : true}),
                 '将清理 3 项，预计释放 1.2 GB。\n清理前会创建系统还原点。');
    assert.equal(
        cleanMessage({count : 2, kb : 0, low : 1, restore : false}),
        '将清理 2 项，预计释放 0 MB。\n其中 1 项为按名称匹配（低置信度），请确认这些路径确实属于已卸载的程序。\n当前未开启还原点保护，删除后无法恢复。');
    const s = cleanSummary([
        {id : 'a', ok : true, freedKb : 10}, {id : 'b', ok : false, error : 'x'}, null,
        {id : 'c', ok : true, freedKb : 5}
    ]);
    assert.deepEqual([ s.ok, [...s.okIds ], s.freedKb, s.failed.length, s.failed[0].error ],
                     [ 2, [ 'a', 'c' ], 15, 2, 'x' ]);
    assert.deepEqual(
        cleanSummary(null),
        {ok : 0, okIds : new Set(), freedKb : 0, failed : [], quarantineId : '', permanentOnly : []});
    // The record the moved items went to, and the items left for the user's word on deleting them.
    const moved = cleanSummary([
        {id : 'a', ok : true, freedKb : 1, quarantineId : 'q1'},
        {id : 'b', ok : false, error : 'y', permanentOnly : true}, {id : 'c', ok : false, error : 'z'}
    ]);
    assert.deepEqual([ moved.quarantineId, moved.permanentOnly.map((a) => a.id) ], [ 'q1', [ 'b' ] ]);
    assert.equal(quarantineNote(14), '已移入隔离区，14 天后自动清除');
});

test('forced preview: process and shared-program texts cut at three and five', () => {
    const procs = (n) => Array.from({length : n}, (_, i) => ({pid : 100 + i, name : `p${i}.exe`}));
    assert.equal(processFact([]), '无（当前没有进程在运行）');
    assert.equal(processFact(procs(3)), '3 个：p0.exe (PID 100)、p1.exe (PID 101)、p2.exe (PID 102)');
    assert.equal(processFact(procs(5)), '5 个：p0.exe (PID 100)、p1.exe (PID 101)、p2.exe (PID 102) 等 5 个');
    assert.equal(sharedWarning([]), '');
    assert.equal(sharedWarning([ 'a', 'b', 'c', 'd', 'e', 'f' ]),
                 '该目录下还有其他已安装程序：a、b、c、d、e 等 6 个，删除后这些程序的条目可能失效。');
    const go = (o) => forceGoEnabled(
        {blocked : '', kill : true, dir : true, reg : true, ack : false, forceConfirm : false, ...o});
    assert.equal(go({}), true);
    assert.equal(go({kill : false, dir : false, reg : false}), false);
    assert.equal(go({forceConfirm : true}), false);
    assert.equal(go({forceConfirm : true, ack : true}), true);
    assert.equal(go({blocked : '预检失败'}), false);
});

test('forced log lines in order, freed KB only from a removed folder', () => {
    const {lines, freedKb} = forceLogLines({
        killed : [ 'a.exe (PID 1)', 'b.exe (PID 2)' ],
        killFailed : [ 'c.exe (PID 3)：拒绝访问' ],
        dir : 'C:\\App',
        dirRemoved : true,
        freedKb : 512,
        registryKey : 'HKLM\\X',
        registryRemoved : false,
        registryError : '拒绝访问',
        notes : [ 'n1' ],
    });
    assert.deepEqual(lines.map((l) => `${l.tone}|${l.text}`), [
        'ok|已结束进程 a.exe (PID 1)、b.exe (PID 2)',
        'warn|1 个进程未能结束：c.exe (PID 3)：拒绝访问',
        'ok|已删除安装目录 C:\\App 释放 512 KB',
        'warn|删除注册表卸载项 HKLM\\X 失败：拒绝访问',
        '|n1',
    ]);
    assert.equal(freedKb, 512);
    const failed = forceLogLines({dir : 'C:\\App', dirRemoved : false, dirError : '文件被占用', freedKb : 9});
    assert.deepEqual([ failed.lines[0].text, failed.freedKb ],
                     [ '删除安装目录 C:\\App 未完成：文件被占用', 0 ]);
});

test('result texts: titles, freed size, exit code and the partial warning', () => {
    const job = (name, size) => ({id : name, name, size});
    const one = {
        jobs : [ job('A', 100) ],
        force : false,
        results : [ {job : job('A', 100), ok : true, r : {exitCode : 1}} ],
        elapsedMs : 2500
    };
    let t = resultTexts(one, {cleaned : true, cleanCount : 1208, cleanKb : 1024});
    assert.equal(t.title, '「A」卸载完成');
    assert.equal(t.text, '残留文件与注册表项已清理（1208 项），系统保持干净。');
    assert.deepEqual(t.figures, [
        [ '101 MB', '释放磁盘空间（估算）' ], [ '1,208', '清理残留项' ], [ '2.5 s · 退出码 1', '卸载用时' ]
    ]);
    assert.equal(resultTexts(one, {cleaned : true, cleanCount : 0}).text, '没有发现残留，卸载很干净。');

    const batch = {
        jobs : [ job('A', 1), job('B', 2), job('C', 3) ],
        force : false,
        results : [
            {job : job('A', 1), ok : true, r : {exitCode : 0}}, {job : job('B', 2), ok : false, err : 'x'}
        ],
        elapsedMs : 0,
    };
    t = resultTexts(batch, {cleaned : false});
    assert.equal(t.title, '1 个程序已卸载完成');
    assert.deepEqual(t.figures[1], [ '—', '清理残留项' ]);

    const forced = {
        jobs : [ job('F', 5000) ],
        force : true,
        forceFreedKb : 300,
        results : [ {
            job : job('F', 5000),
            ok : true,
            partial : true,
            r : {ok : false, dirError : '', registryError : '拒绝访问'}
        } ],
        elapsedMs : 1000,
    };
    t = resultTexts(forced, {cleaned : false});
    assert.equal(t.title, '「F」已强制卸载');
    assert.deepEqual(t.figures[0], [ '300 KB', '释放磁盘空间（实测）' ]);
    assert.deepEqual(t.figures[2], [ '1.0 s', '操作用时' ]);
    assert.equal(t.warning,
                 '部分内容未能删除：F：拒绝访问\n可点击「打开安装目录」确认后手动处理，或重启后重试。');
});
