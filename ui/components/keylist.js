// Lists drawn as markup (the startup items, the leftover groups): the whole list is one tab stop,
// the arrow keys, Home, End, Page Up and Page Down move focus from row to row, and the row last
// reached keeps the tab stop across renders. The controls inside a row are left to the view's keys.

const PAGE_ROWS = 8;

const visible = (el) => el.getClientRects().length > 0;

/**
 * `rows` selects the focusable rows inside `root()`; `key(row)` names a row across renders;
 * `onKey(e, row)` handles the view's own keys and answers true when it used the key.
 */
export function keyList({root, rows, key, onKey}) {
    let activeKey = null;
    const all = () => {
        const r = root();
        return r ? [...r.querySelectorAll(rows) ].filter(visible) : [];
    };

    /** Gives the tab stop to the remembered row, or the first when it is gone. */
    function settle() {
        const list = all();
        const row = list.find((r) => key(r) === activeKey) ?? list[0];
        for (const r of list)
            r.tabIndex = r === row ? 0 : -1;
    }

    function focusRow(row) {
        activeKey = key(row);
        settle();
        row.focus();
    }

    function onKeydown(e) {
        const r = root();
        const row = r && e.target.closest(rows);
        if (!row || !r.contains(row) || e.altKey || e.ctrlKey || e.metaKey)
            return;
        const list = all();
        const at = list.indexOf(row);
        const moves = {
            ArrowDown : at + 1,
            ArrowUp : at - 1,
            Home : 0,
            End : list.length - 1,
            PageDown : at + PAGE_ROWS,
            PageUp : at - PAGE_ROWS,
        };
        // Arrows move between rows only from a row itself; a control inside keeps its own keys.
        if (e.key in moves && e.target === row) {
            focusRow(list[Math.max(0, Math.min(list.length - 1, moves[e.key]))]);
        } else if (!onKey(e, row)) {
            return;
        }
        e.preventDefault();
    }

    function onFocusin(e) {
        const r = root();
        const row = r && e.target.closest(rows);
        if (row && r.contains(row) && key(row) !== activeKey) {
            activeKey = key(row);
            settle();
        }
    }

    return {settle, focusRow, onKeydown, onFocusin};
}

/** A name for the focused element inside `view` that finds it again after `view` is redrawn. */
function focusedName(view) {
    const el = document.activeElement;
    if (!el || el === view || !view.contains(el))
        return null;
    if (el.id)
        return `#${CSS.escape(el.id)}`;
    for (const attr of el.getAttributeNames())
        if (attr.startsWith('data-'))
            return `[${attr}="${CSS.escape(el.getAttribute(attr))}"]`;
    return null;
}

/**
 * Redraws `view` with `draw()` and puts focus back where it was (the same control or row); when
 * that is gone, on the row holding the list's tab stop.
 */
export function redrawKeepingFocus(view, draw, list) {
    const had = view.contains(document.activeElement) && document.activeElement !== view;
    const name = focusedName(view);
    draw();
    list.settle();
    if (!had)
        return;
    const again = name ? view.querySelector(name) : null;
    (again && !again.disabled ? again : view.querySelector('[data-keylist] [tabindex="0"]'))?.focus();
}
