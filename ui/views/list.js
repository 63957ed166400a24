// The program table of the four list views: rows, select-all, clicks, search, sort and refresh.
// The painted rows are kept and refilled in place: a render writes only what changed in each row,
// so neither a keystroke nor a full render parses markup; size and icon answers patch one row.

import {call, errText, inShell} from '../backend/api.js';
import {$} from '../components/dom.js';
import {iconElement, iconKey} from '../components/icons.js';
import {toast} from '../components/toast.js';
import {fmtMB} from '../lib/format.js';
import {firstOfAll, LARGE_MB, TAG_LABELS, toEntry, viewEntries, withStoreApps} from '../lib/programs.js';
import {ROW_PX} from '../lib/units.js';
import {onRender, perform, provide, render} from '../render.js';
import {data, setPrograms, state} from '../state.js';

const EMPTY_VIEW =
    '<div class="empty">' +
    '<svg viewBox="0 0 48 48" width="46" height="46" aria-hidden="true"><circle cx="21" cy="21" r="12" fill="none" stroke="currentColor" stroke-width="3"/><path d="M30 30l9 9" stroke="currentColor" stroke-width="3" stroke-linecap="round"/></svg>' +
    '<b>没有找到匹配的程序</b><span>换个关键词，或清空搜索条件再试一次</span></div>';

let rowIndex = null; // id → row element, built on first use after a paint
let shown = [];      // the current view's entries, in display order
let painted = {first : 0, last : 0};
let pool = [];               // the row elements in #rows, in order
const parts = new WeakMap(); // row → { its inner elements, what it shows now }

// Only the rows near the visible part of the table are in the document; padding stands in for the
// others. A 2,000-row table otherwise spends most of a render in the browser's style and layout.
const OVERSCAN = 12;

/** Entries of the current view, searched and sorted. */
export function currentEntries() { return viewEntries(data.programs, state); }

const ROW_INSIDE =
    // A drawn box instead of <input>: native check boxes are costly by the thousand.
    '<div class="c-cb"><span class="cb rcb" role="checkbox" aria-checked="false"></span></div>' +
    '<div class="c-name"><span class="pico s33"></span><div class="nm"><div class="n1"><span class="pname"></span>' +
    '</div><div class="n2"></div></div></div><div class="c-size"></div><div class="c-date"></div>' +
    '<div class="c-act"><span class="row-un" role="button" data-action="uninstall">卸载</span></div>';
let blankRow = null;

function newRow() {
    if (!blankRow) {
        blankRow = document.createElement('div');
        blankRow.className = 'row';
        blankRow.innerHTML = ROW_INSIDE;
    }
    const row = blankRow.cloneNode(true);
    const q = (sel) => row.querySelector(sel);
    parts.set(row, {
        box : q('.rcb'),
        icon : q('.pico'),
        n1 : q('.n1'),
        name : q('.pname'),
        chip : null,
        n2 : q('.n2'),
        size : q('.c-size'),
        date : q('.c-date'),
        now : {},
    });
    return row;
}

/**
 * Makes `row` show entry `e` as it stands (selection and ticks from the page state); every text goes
 * in as text. Writes only the parts whose content changed since the row's last fill.
 */
function fillRow(row, e) {
    const p = parts.get(row);
    const now = p.now;
    const put = (key, value, write) => {
        if (now[key] !== value) {
            now[key] = value;
            write(value);
        }
    };
    put('id', e.id, (v) => { row.dataset.id = v; });
    put('sel', e.id === state.sel, (v) => row.classList.toggle('sel', v));
    put('ticked', state.checked.has(e.id), (v) => p.box.setAttribute('aria-checked', String(v)));
    put('icon', iconKey(e), () => {
        const icon = iconElement(e, 33);
        p.icon.replaceWith(icon);
        p.icon = icon;
    });
    put('name', e.name, (v) => {
        p.name.textContent = v;
        p.name.title = v;
    });
    put('chip', e.tags.length ? TAG_LABELS[e.tags[0]] : '', (v) => {
        if (!v) {
            p.chip?.remove();
            p.chip = null;
            return;
        }
        if (!p.chip) {
            p.chip = document.createElement('span');
            p.chip.className = 'chip blue';
            p.n1.append(p.chip);
        }
        p.chip.textContent = v;
    });
    put('n2', `${e.pub} · v${e.ver}`, (v) => { p.n2.textContent = v; });
    const known = e.size > 0;
    put('sizeClass', known ? (e.size >= LARGE_MB ? 'c-size big' : 'c-size') : 'c-size pending',
        (v) => { p.size.className = v; });
    put('size', known ? fmtMB(e.size) : '计算中…', (v) => { p.size.textContent = v; });
    put('date', e.date, (v) => { p.date.textContent = v; });
}

/** Index range of the rows to have in the document for the current scroll position. */
function windowRange() {
    const content = $('content');
    const rows = $('rows');
    const top = content.scrollTop - rows.offsetTop;
    const visible = Math.ceil(content.clientHeight / ROW_PX) + 1;
    const maxFirst = Math.max(0, shown.length - visible);
    const firstVisible = Math.min(maxFirst, Math.max(0, Math.floor(top / ROW_PX)));
    const first = Math.max(0, firstVisible - OVERSCAN);
    return {first, last : Math.min(shown.length, firstVisible + visible + OVERSCAN)};
}

function paint() {
    const rows = $('rows');
    if (shown.length === 0) {
        rows.innerHTML = EMPTY_VIEW;
        rows.style.paddingTop = rows.style.paddingBottom = '0px';
        painted = {first : 0, last : 0};
        pool = [];
    } else {
        // Rows someone else put there (or the empty block) are not ours to refill.
        if (pool.length === 0 || pool[0].parentNode !== rows || rows.children.length !== pool.length) {
            rows.replaceChildren();
            pool = [];
        }
        const {first, last} = windowRange();
        const need = last - first;
        if (pool.length > need) {
            for (const row of pool.splice(need))
                row.remove();
        } else if (pool.length < need) {
            const more = Array.from({length : need - pool.length}, newRow);
            rows.append(...more);
            pool.push(...more);
        }
        for (let i = 0; i < need; i++)
            fillRow(pool[i], shown[first + i]);
        rows.style.paddingTop = `${first * ROW_PX}px`;
        rows.style.paddingBottom = `${(shown.length - last) * ROW_PX}px`;
        painted = {first, last};
    }
    rowIndex = null;
}

export function renderRows() {
    shown = currentEntries();
    $('rows').closest('.ptable').classList.toggle('batch', state.batch);
    paint();
    syncSelectAll(shown);
}

/** Re-paints once scrolling has moved the wanted range by half the overscan. */
function onScroll() {
    if ($('view-list').hidden || shown.length === 0)
        return;
    const {first, last} = windowRange();
    if (Math.abs(first - painted.first) > OVERSCAN / 2 || Math.abs(last - painted.last) > OVERSCAN / 2)
        paint();
}

/** Ticked when every entry of the view is ticked, mixed when only some are. */
function syncSelectAll(list) {
    const box = $('cbAll');
    let n = 0;
    for (const e of list)
        if (state.checked.has(e.id))
            n++;
    box.checked = list.length > 0 && n === list.length;
    box.indeterminate = n > 0 && n < list.length;
}

function findRow(id) {
    if (!rowIndex) {
        rowIndex = new Map();
        for (const row of pool)
            rowIndex.set(parts.get(row).now.id, row);
    }
    return rowIndex.get(id) ?? null;
}

/** Rewrites one row's size cell after a measured size arrived; rows not shown are left alone. */
export function patchRowSize(e) {
    const row = findRow(e.id);
    if (row)
        fillRow(row, e);
}

/** Puts a loaded icon into one row. */
export function patchRowIcon(e) {
    const row = findRow(e.id);
    if (row)
        fillRow(row, e);
}

/** Converts a `list_programs` answer and makes it the page's list. */
export function adoptProgramList(answer) {
    const now = Date.now();
    setPrograms(Array.isArray(answer) ? answer.map((p) => toEntry(p, now)) : []);
}

/**
 * Adds the packaged apps once Windows has listed them, after the registry programs are shown; the
 * list stays as it is when the listing fails.
 */
export async function loadStoreApps() {
    let answer;
    try {
        answer = await call('list_store_apps');
    } catch (err) {
        toast(`应用商店应用读取失败：${errText(err)}`);
        return;
    }
    setPrograms(withStoreApps(data.programs, answer));
    if (!data.byId.has(state.sel))
        state.sel = firstOfAll(data.programs, state.sort);
    render('programs');
    if (inShell)
        perform('load');
}

/** F5 and the refresh button: scan again, keep the old list when the scan fails. */
export async function refreshPrograms() {
    toast('正在重新扫描已安装程序…');
    let answer;
    try {
        answer = await call('list_programs');
    } catch (err) {
        toast(`扫描失败：${errText(err)}`);
        return;
    }
    adoptProgramList(answer);
    if (!data.byId.has(state.sel))
        state.sel = firstOfAll(data.programs, state.sort);
    state.checked.clear();
    data.disk.clear();
    render('programs');
    const n = data.programs.length;
    toast(`已发现 ${n} 个程序`);
    if (n > 0)
        perform('load');
    loadStoreApps();
}

function onRowsClick(e) {
    const rows = $('rows');
    const box = e.target.closest('.rcb');
    if (box && rows.contains(box)) {
        const row = box.closest('.row');
        const id = row.dataset.id;
        if (state.checked.has(id))
            state.checked.delete(id);
        else
            state.checked.add(id);
        const entry = data.byId.get(id);
        if (entry)
            fillRow(row, entry);
        render('checks');
        syncSelectAll(shown);
        return;
    }
    const act = e.target.closest('[data-action]');
    if (act && rows.contains(act)) {
        const entry = data.byId.get(act.closest('.row')?.dataset.id);
        if (!entry)
            return;
        if (act.dataset.action === 'uninstall')
            perform('uninstall', [ entry ], {force : false});
        return;
    }
    const row = e.target.closest('.row');
    if (!row)
        return;
    const id = row.dataset.id;
    if (state.batch) {
        if (state.checked.has(id))
            state.checked.delete(id);
        else
            state.checked.add(id);
        render([ 'rows', 'checks' ]);
    } else {
        state.sel = id;
        render('selection');
    }
}

export function initList() {
    for (const change of ['programs', 'rows', 'selection'])
        onRender(change, renderRows);
    onRender('rowSize', patchRowSize);
    onRender('rowIcon', patchRowIcon);
    provide('refresh', refreshPrograms);
    $('rows').addEventListener('click', onRowsClick);
    $('cbAll').addEventListener('change', () => {
        const on = $('cbAll').checked;
        for (const e of currentEntries()) {
            if (on)
                state.checked.add(e.id);
            else
                state.checked.delete(e.id);
        }
        render([ 'rows', 'checks' ]);
    });
    $('q').addEventListener('input', () => {
        state.q = $('q').value.trim();
        render([ 'rows', 'checks' ]);
    });
    $('sort').addEventListener('change', () => {
        state.sort = $('sort').value;
        render('rows');
    });
    $('btnRefresh').addEventListener('click', () => refreshPrograms());
    let queued = false;
    $('content').addEventListener('scroll', () => {
        if (queued)
            return;
        queued = true;
        requestAnimationFrame(() => {
            queued = false;
            onScroll();
        });
    });
}
