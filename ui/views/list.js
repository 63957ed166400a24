// The program table of the four list views: rows, select-all, clicks, search, sort and refresh.
// The painted rows are kept and refilled in place: a render writes only what changed in each row,
// so neither a keystroke nor a full render parses markup; size and icon answers patch one row.

import {call, errText, inShell} from '../backend/api.js';
import {$} from '../components/dom.js';
import {iconElement, iconKey} from '../components/icons.js';
import {toast} from '../components/toast.js';
import {fmtMB} from '../lib/format.js';
import {
    firstOfAll,
    isStoreApp,
    LARGE_MB,
    TAG_LABELS,
    toEntry,
    viewEntries,
    withStoreApps
} from '../lib/programs.js';
import {ROW_PX} from '../lib/units.js';
import {onRender, perform, provide, render} from '../render.js';
import {data, setPrograms, state} from '../state.js';

const EMPTY_VIEW =
    '<div class="empty">' +
    '<svg viewBox="0 0 48 48" width="46" height="46" aria-hidden="true"><circle cx="21" cy="21" r="12" fill="none" stroke="currentColor" stroke-width="3"/><path d="M30 30l9 9" stroke="currentColor" stroke-width="3" stroke-linecap="round"/></svg>' +
    '<b>没有找到匹配的程序</b><span>换个关键词，或清空搜索条件再试一次</span></div>';

// Why the packaged apps could not be listed, shown in their empty view; empty when they were.
let storeError = '';

const storeErrorView = (text) => {
    const view = document.createElement('div');
    view.className = 'empty';
    view.setAttribute('role', 'status');
    view.append(Object.assign(document.createElement('b'), {textContent : text}));
    return view.outerHTML;
};

let rowIndex = null;             // id → row element, built on first use after a paint
let cursor = null;               // id of the row the keyboard is on
let typed = {text : '', at : 0}; // letters typed to jump to a name
let shown = [];                  // the current view's entries, in display order
let painted = {first : 0, last : 0};
let pool = [];               // the row elements in #rows, in order
const parts = new WeakMap(); // row → { its inner elements, what it shows now }

// Only the rows near the visible part of the table are in the document; padding stands in for the
// others. A 2,000-row table otherwise spends most of a render in the browser's style and layout.
const OVERSCAN = 12;

/** Entries of the current view, searched and sorted. */
export function currentEntries() { return viewEntries(data.programs, state); }

const ROW_INSIDE =
    // A drawn box instead of <input>: native check boxes are costly by the thousand. Readers hear
    // the tick as the row's own selected state; the box and the hover button are for the mouse
    // (the keyboard has Space and Delete).
    '<div class="c-cb" aria-hidden="true"><span class="cb rcb" aria-checked="false"></span></div>' +
    '<div class="c-name"><span class="pico s33"></span><div class="nm"><div class="n1"><span class="pname"></span>' +
    '</div><div class="n2"></div></div></div><div class="c-size"></div><div class="c-date"></div>' +
    '<div class="c-act" aria-hidden="true"><span class="row-un" data-action="uninstall">卸载</span></div>';
let blankRow = null;

/** A blank row for place `at` of the painted rows. */
function newRow(at) {
    if (!blankRow) {
        blankRow = document.createElement('div');
        blankRow.className = 'row';
        blankRow.setAttribute('role', 'option');
        blankRow.setAttribute('aria-selected', 'false');
        blankRow.innerHTML = ROW_INSIDE;
    }
    const row = blankRow.cloneNode(true);
    row.id = `prow${at}`; // what the list's active descendant names; rows only come and go at the end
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
        now : {cur : false, ariaSel : false}, // as the blank row comes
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
    put('cur', e.id === cursor, (v) => row.classList.toggle('cur', v));
    // Selected for readers: the ticked rows in batch mode, else the program in the drawer.
    put('ariaSel', state.batch ? state.checked.has(e.id) : e.id === state.sel,
        (v) => row.setAttribute('aria-selected', String(v)));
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
        rows.innerHTML = state.view === 'store' && storeError ? storeErrorView(storeError) : EMPTY_VIEW;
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
            const more = Array.from({length : need - pool.length}, (_, k) => newRow(pool.length + k));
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
    markActive();
}

/** Tells readers which row the keyboard is on. */
function markActive() {
    const rows = $('rows');
    const active = cursor === null ? null : findRow(cursor);
    if (active)
        rows.setAttribute('aria-activedescendant', active.id);
    else
        rows.removeAttribute('aria-activedescendant');
}

export function renderRows() {
    shown = currentEntries();
    const rows = $('rows');
    rows.closest('.ptable').classList.toggle('batch', state.batch);
    rows.setAttribute('aria-multiselectable', String(state.batch));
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
        storeError = '';
    } catch (err) {
        // Windows without packaged apps (or without their listing) is no fault of the user's list:
        // the reason is shown in the store view, not thrown at every start.
        storeError = `应用商店应用读取失败：${errText(err)}`;
        render('programs');
        return;
    }
    setPrograms(withStoreApps(data.programs, answer));
    if (!data.byId.has(state.sel))
        state.sel = firstOfAll(data.programs, state.sort);
    render('programs');
    if (inShell && data.programs.some((e) => isStoreApp(e) && !e.sizeTried))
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
        setCursor(id);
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
    cursor = id;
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

// ---------- keyboard: the list is one tab stop, the keys move within it ----------

const TYPE_AHEAD_MS = 800;

/** Moves the keyboard's row mark without painting the table again. */
function setCursor(id) {
    const before = cursor;
    cursor = id;
    for (const rowId of [before, id]) {
        const row = rowId === null ? null : findRow(rowId);
        const entry = row && data.byId.get(rowId);
        if (entry)
            fillRow(row, entry);
    }
    markActive();
}

/** Position of the keyboard's row in the view: the cursor, else the selected program, else the top. */
function cursorIndex() {
    for (const id of [cursor, state.sel]) {
        const i = id === null ? -1 : shown.findIndex((e) => e.id === id);
        if (i >= 0)
            return i;
    }
    return shown.length ? 0 : -1;
}

/** Scrolls the table just enough that row `i` is in view below the sticky header. */
function scrollToRow(i) {
    const content = $('content');
    const head = $('rows').closest('.ptable').querySelector('.phead').offsetHeight;
    const top = $('rows').offsetTop + i * ROW_PX;
    if (top - head < content.scrollTop)
        content.scrollTop = top - head;
    else if (top + ROW_PX > content.scrollTop + content.clientHeight)
        content.scrollTop = top + ROW_PX - content.clientHeight;
}

/** Puts the keyboard on row `i`; outside batch mode the selection and the drawer follow. */
function moveTo(i) {
    if (shown.length === 0)
        return;
    const at = Math.max(0, Math.min(shown.length - 1, i));
    cursor = shown[at].id;
    scrollToRow(at);
    if (state.batch) {
        paint();
    } else {
        state.sel = cursor;
        render('selection');
    }
}

function toggleTick(id) {
    if (state.checked.has(id))
        state.checked.delete(id);
    else
        state.checked.add(id);
    render([ 'rows', 'checks' ]);
}

/** Letters typed in quick succession name the program to jump to, from the row after the cursor. */
function typeAhead(ch) {
    const now = performance.now();
    const text = now - typed.at > TYPE_AHEAD_MS ? ch : typed.text + ch;
    typed = {text, at : now};
    const want = text.toLocaleLowerCase();
    const from = cursorIndex() + (text.length === 1 ? 1 : 0);
    for (let k = 0; k < shown.length; k++) {
        const i = (from + k) % shown.length;
        if (shown[i].name.trim().toLocaleLowerCase().startsWith(want)) {
            moveTo(i);
            return;
        }
    }
}

function onRowsKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey || shown.length === 0)
        return;
    const at = cursorIndex();
    const page = Math.max(1, Math.floor($('content').clientHeight / ROW_PX) - 1);
    const moves = {
        ArrowDown : at + 1,
        ArrowUp : at - 1,
        Home : 0,
        End : shown.length - 1,
        PageDown : at + page,
        PageUp : at - page,
    };
    const id = shown[at].id;
    if (e.key in moves) {
        moveTo(moves[e.key]);
    } else if (e.key === 'Enter' || (e.key === ' ' && !state.batch)) {
        cursor = id;
        state.sel = id;
        render('selection');
    } else if (e.key === ' ') {
        cursor = id;
        toggleTick(id);
    } else if (e.key === 'Delete') {
        const entry = data.byId.get(id);
        if (entry)
            perform('uninstall', [ entry ], {force : false});
    } else if (e.key.length === 1 && e.key.trim()) {
        typeAhead(e.key);
    } else {
        return;
    }
    e.preventDefault();
}

/** Reaching the list by keyboard shows where the keyboard is. */
function onRowsFocus() {
    const at = cursorIndex();
    if (at >= 0 && shown[at].id !== cursor) {
        cursor = shown[at].id;
        paint();
    }
}

export function initList() {
    for (const change of ['programs', 'rows', 'selection'])
        onRender(change, renderRows);
    onRender('rowSize', patchRowSize);
    onRender('rowIcon', patchRowIcon);
    provide('refresh', refreshPrograms);
    $('rows').addEventListener('click', onRowsClick);
    $('rows').addEventListener('keydown', onRowsKey);
    $('rows').addEventListener('focus', onRowsFocus);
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
    $('q').addEventListener('keydown', (e) => {
        // From the search box straight down into the results.
        if (e.key === 'ArrowDown' && shown.length) {
            e.preventDefault();
            $('rows').focus();
        }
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
