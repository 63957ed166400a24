// The page's one switchboard between views. A view registers what it repaints for a change
// ("programs", "selection", "leftovers", …) and the actions it offers others ("uninstall",
// "navigate", …); any module then asks for a change or an action by name, so no view imports another.

const renderers = new Map(); // change → [fn]
const actions = new Map();   // name → fn

/** Registers `fn` to run whenever `change` is rendered; functions run in registration order. */
export function onRender(change, fn) {
    const list = renderers.get(change);
    if (list)
        list.push(fn);
    else
        renderers.set(change, [ fn ]);
}

/**
 * Runs the functions registered for the named changes, each once even when several changes name
 * it, in the order the changes are given; `detail` reaches every function (e.g. the entry whose
 * row to patch).
 */
export function render(changes, detail) {
    const names = Array.isArray(changes) ? changes : [ changes ];
    const done = new Set();
    for (const name of names) {
        for (const fn of renderers.get(name) ?? []) {
            if (done.has(fn))
                continue;
            done.add(fn);
            fn(detail);
        }
    }
}

/** Offers an action under `name`; a later offer replaces an earlier one. */
export function provide(name, fn) { actions.set(name, fn); }

/** Whether some view offers `name`. */
export const offers = (name) => actions.has(name);

/** Performs a named action and answers what it answers; an action nobody offers is a fault. */
export function perform(name, ...args) {
    const fn = actions.get(name);
    if (!fn)
        throw new Error(`no view offers the action "${name}"`);
    return fn(...args);
}
