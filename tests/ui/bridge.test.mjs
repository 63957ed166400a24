import assert from 'node:assert/strict';
import {test} from 'node:test';

import {createBridge} from '../../ui/backend/bridge.js';

function fakeWebview() {
    const posted = [];
    let listener = null;
    return {
        posted,
        postMessage : (m) => posted.push(m),
        addEventListener : (type, fn) => {
            if (type === 'message')
                listener = fn;
        },
        answer : (data) => listener({data}),
    };
}

test('calls are numbered and answers are matched by id, in any order', async () => {
    const wv = fakeWebview();
    const bridge = createBridge(wv);
    const a = bridge.invoke('compute_size', {id : 'A'});
    const b = bridge.invoke('compute_size', {id : 'B'});
    const w = bridge.windowOp('startDragging');
    assert.deepEqual(wv.posted, [
        {id : 1, cmd : 'compute_size', args : {id : 'A'}},
        {id : 2, cmd : 'compute_size', args : {id : 'B'}},
        {id : 3, window : 'startDragging'},
    ]);
    wv.answer({id : 2, ok : true, result : 2048});
    wv.answer({id : 99, ok : true, result : 'stray'}); // no such call: dropped
    wv.answer('{"id":1,"ok":true,"result":1024}');     // a serialised answer is accepted too
    wv.answer({id : 3, ok : true});
    assert.equal(await b, 2048);
    assert.equal(await a, 1024);
    assert.equal(await w, null);
    assert.equal(bridge.pendingCount, 0);
});

test('a failed command rejects with the host text; a second answer for the same id is ignored', async () => {
    const wv = fakeWebview();
    const bridge = createBridge(wv);
    const p = bridge.invoke('run_uninstall', {id : 'hklm64:X'});
    wv.answer({id : 1, ok : false, error : '未找到该程序，请刷新列表后重试'});
    wv.answer({id : 1, ok : true, result : 'late'});
    await assert.rejects(p, (e) => e === '未找到该程序，请刷新列表后重试');
    const q = bridge.invoke('list_programs');
    wv.answer({id : 2, ok : false});
    await assert.rejects(q, (e) => e === '未知错误');
    wv.answer('not json');
    wv.answer(null);
});

test('unknown window operations are refused without posting', async () => {
    const wv = fakeWebview();
    const bridge = createBridge(wv);
    await assert.rejects(bridge.windowOp('maximizeAll'));
    assert.equal(wv.posted.length, 0);
});

test('a throwing postMessage rejects that call only', async () => {
    const bridge = createBridge({
        postMessage : () => { throw new Error('host gone'); },
        addEventListener : () => {},
    });
    await assert.rejects(bridge.invoke('is_elevated'), (e) => e === 'host gone');
    assert.equal(bridge.pendingCount, 0);
});

test('notices reach their listener and answer no call', async () => {
    const wv = fakeWebview();
    const notices = [];
    const bridge = createBridge(wv, (n) => notices.push(n));
    const call = bridge.invoke('app_version');
    wv.answer({notice : 'reloaded'});
    wv.answer('{"notice":"reloaded"}');
    wv.answer({id : 1, notice : 'not a notice: it carries an id', ok : true, result : '2.0.0'});
    assert.deepEqual(notices, [ 'reloaded', 'reloaded' ]);
    assert.equal(await call, '2.0.0');
});

test('a notice carries its other fields to the listener', () => {
    const wv = fakeWebview();
    const heard = [];
    createBridge(wv, (n, msg) => heard.push([ n, msg.groups ]));
    wv.answer({notice : 'leftovers', groups : [ {id : 'hist:A'} ]});
    assert.deepEqual(heard, [ [ 'leftovers', [ {id : 'hist:A'} ] ] ]);
});
