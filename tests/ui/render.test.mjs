import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {test} from 'node:test';

import {findCycles, importGraph, viewToView} from '../../tools/ui-imports.mjs';
import {onRender, perform, provide, render} from '../../ui/render.js';

test('render runs each registered function once per call, in the order of the changes', () => {
    const seen = [];
    const a = (d) => seen.push(`a:${d}`);
    const b = (d) => seen.push(`b:${d}`);
    onRender('t-one', a);
    onRender('t-two', b);
    onRender('t-two', a);
    render([ 't-two', 't-one', 't-none' ], 7);
    assert.deepEqual(seen, [ 'b:7', 'a:7' ]);
    seen.length = 0;
    render('t-one');
    assert.deepEqual(seen, [ 'a:undefined' ]);
});

test('perform answers the offered action and refuses an unknown one', () => {
    provide('t-add', (x, y) => x + y);
    assert.equal(perform('t-add', 2, 3), 5);
    assert.throws(() => perform('t-missing'), /t-missing/);
});

test('the import check names every module of a cycle and each view-to-view import', () => {
    const root = mkdtempSync(join(tmpdir(), 'ui-imports-'));
    const files = {
        'main.js' : "import {a} from './views/a.js';\nimport './state.js';",
        'state.js' : "export const s = 1;",
        'views/a.js' : "import {s} from '../state.js';\nimport {b} from './b.js';",
        'views/b.js' : "export {c} from '../lib/c.js';",
        'lib/c.js' : "import {a} from '../views/a.js';",
    };
    for (const [name, text] of Object.entries(files)) {
        mkdirSync(dirname(join(root, name)), {recursive : true});
        writeFileSync(join(root, name), text);
    }
    const graph = importGraph(root);
    assert.deepEqual(findCycles(graph), [ [ 'lib/c.js', 'views/a.js', 'views/b.js', 'lib/c.js' ] ]);
    assert.deepEqual(viewToView(graph), [ [ 'views/a.js', 'views/b.js' ] ]);
});
