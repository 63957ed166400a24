import assert from 'node:assert/strict';
import {test} from 'node:test';

import {sampleLeftovers, samplePrograms, sampleStartup} from '../../ui/backend/demo-data.js';
import {DEMO_REFUSALS, demoAnswer} from '../../ui/backend/demo.js';

test('sample data has the advertised shape', () => {
    const programs = samplePrograms();
    assert.equal(programs.length, 18);
    assert.equal(new Set(programs.map((p) => p.id)).size, 18);
    for (const p of programs)
        assert.deepEqual(Object.keys(p).length, 13, p.id);
    assert.equal(sampleStartup().length, 12);
    const groups = sampleLeftovers();
    assert.deepEqual(groups.map((g) => g.kind), [ 'history', 'history', 'history', 'shortcuts' ]);
    for (const g of groups) {
        const files = g.items.filter((i) => i.kind !== 'reg').reduce((n, i) => n + i.count, 0);
        assert.equal(g.fileCount, files, g.id);
        assert.equal(g.sizeKb, g.items.reduce((n, i) => n + i.sizeKb, 0), g.id);
    }
});

test('demo answers are neutral, and system-level actions are refused with their texts', async () => {
    assert.equal(await demoAnswer('compute_size', {id : 'x'}), 0);
    assert.equal(await demoAnswer('get_program_icon', {id : 'x', size : 64}), null);
    assert.equal(await demoAnswer('is_elevated'), true);
    assert.equal(await demoAnswer('get_autostart'), false);
    assert.equal(await demoAnswer('disk_info', {drive : null}), null);
    assert.equal(await demoAnswer('open_in_explorer', {path : 'C:\\'}), null);
    for (const [cmd, text] of Object.entries(DEMO_REFUSALS))
        await assert.rejects(demoAnswer(cmd), (e) => e === text, cmd);
    await assert.rejects(demoAnswer('no_such_command'));
});
