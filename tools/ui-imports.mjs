// Checks the page's module graph: no import cycle among ui/ modules, and no view importing another
// view (views reach each other through render.js). Prints each fault and exits 1; silent when sound.
//   node tools/ui-imports.mjs [ui-folder]

import {readdirSync, readFileSync} from 'node:fs';
import {dirname, join, relative, resolve} from 'node:path';

const IMPORT = /^\s*(?:import|export)\b[^'"]*?\bfrom\s*['"]([^'"]+)['"]|^\s*import\s*['"]([^'"]+)['"]/gm;

function modules(dir) {
    const out = [];
    for (const ent of readdirSync(dir, {withFileTypes : true})) {
        const p = join(dir, ent.name);
        if (ent.isDirectory())
            out.push(...modules(p));
        else if (ent.name.endsWith('.js') || ent.name.endsWith('.mjs'))
            out.push(p);
    }
    return out;
}

/** Module name (relative to the root) → names of the ui modules it imports. */
export function importGraph(root) {
    const graph = new Map();
    for (const file of modules(root)) {
        const deps = [];
        for (const m of readFileSync(file, 'utf8').matchAll(IMPORT)) {
            const spec = m[1] ?? m[2];
            if (spec.startsWith('.'))
                deps.push(relative(root, resolve(dirname(file), spec)));
        }
        graph.set(relative(root, file), deps);
    }
    return graph;
}

/** Every elementary cycle found by a depth-first walk, each once, as a list of module names. */
export function findCycles(graph) {
    const cycles = [];
    const seen = new Set();
    const state = new Map(); // name → 1 on the walk's path, 2 when finished
    const path = [];
    const walk = (name) => {
        state.set(name, 1);
        path.push(name);
        for (const dep of graph.get(name) ?? []) {
            if (state.get(dep) === 1) {
                const cycle = path.slice(path.indexOf(dep));
                const key = [...cycle ].sort().join('|');
                if (!seen.has(key)) {
                    seen.add(key);
                    cycles.push([...cycle, dep ]);
                }
            } else if (!state.has(dep) && graph.has(dep)) {
                walk(dep);
            }
        }
        path.pop();
        state.set(name, 2);
    };
    for (const name of [...graph.keys()].sort())
        if (!state.has(name))
            walk(name);
    return cycles;
}

/** Imports of one view by another. */
export function viewToView(graph) {
    const isView = (n) => n.startsWith('views/');
    const out = [];
    for (const [name, deps] of graph)
        if (isView(name))
            for (const dep of deps)
                if (isView(dep))
                    out.push([ name, dep ]);
    return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const root = resolve(process.argv[2] ?? join(dirname(process.argv[1]), '..', 'ui'));
    const graph = importGraph(root);
    let failed = false;
    for (const c of findCycles(graph)) {
        console.error(`ui import cycle: ${c.join(' -> ')}`);
        failed = true;
    }
    for (const [from, to] of viewToView(graph)) {
        console.error(`ui view imports a view: ${from} -> ${to} (use render.js)`);
        failed = true;
    }
    process.exit(failed ? 1 : 0);
}
