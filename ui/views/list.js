// The program table of the four list views: rows, select-all, clicks, search, sort and refresh.
// Rows are written as one block of markup; later size and icon answers patch single rows by id.

import {call, errText} from '../backend/api.js';
import {$} from '../components/dom.js';
import {iconHTML} from '../components/icons.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {fmtMB} from '../lib/format.js';
import {firstOfAll, LARGE_MB, TAG_LABELS, toEntry, viewEntries} from '../lib/programs.js';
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

// Only the rows near the visible part of the table are in the document; padding stands in for the
// others. A 2,000-row table otherwise spends most of a render in the browser's style and layout.
const OVERSCAN = 12;

/** Entries of the current view, searched and sorted. */
export function currentEntries() { return viewEntries(data.programs, state); }

function sizeCell(e) {
    if (e.size > 0)
        return `<div class="c-size${e.size >= LARGE_MB ? ' big' : ''}">${fmtMB(e.size)}</div>`;
    return '<div class="c-size pending">计算中…</div>';
}

function rowHTML(e, sel, checked) {
    const chip = e.tags.length ? `<span class="chip blue">${TAG_LABELS[e.tags[0]]}</span>` : '';
    return (
        `<div class="row${e.id === sel ? ' sel' : ''}" data-id="${esc(e.id)}">` +
        // A drawn box instead of <input>: native check boxes are costly by the thousand.
        `<div class="c-cb"><span class="cb rcb" role="checkbox" aria-checked="${
            checked.has(e.id)}"></span></div>` +
        `<div class="c-name">${iconHTML(e, 33)}<div class="nm"><div class="n1"><span class="pname" title="${
            esc(e.name)}">${esc(e.name)}</span>${chip}</div>` +
        `<div class="n2">${esc(e.pub)} · v${esc(e.ver)}</div></div></div>` + sizeCell(e) +
        `<div class="c-date">${esc(e.date)}</div>` +
        '<div class="c-act"><span class="row-un" role="button" data-action="uninstall">卸载</span></div></div>');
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
    } else {
        const {first, last} = windowRange();
        let html = '';
        for (let i = first; i < last; i++)
            html += rowHTML(shown[i], state.sel, state.checked);
        rows.innerHTML = html;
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
        for (const row of $('rows').children)
            if (row.dataset.id !== undefined)
                rowIndex.set(row.dataset.id, row);
    }
    return rowIndex.get(id) ?? null;
}

/** Rewrites one row's size cell after a measured size arrived; rows not shown are left alone. */
export function patchRowSize(e) {
    const row = findRow(e.id);
    if (!row)
        return;
    const cell = row.querySelector('.c-size');
    cell.outerHTML = sizeCell(e);
}

/** Puts a loaded icon into one row. */
export function patchRowIcon(e) {
    const row = findRow(e.id);
    if (!row)
        return;
    const old = row.querySelector('.pico');
    if (old)
        old.outerHTML = iconHTML(e, 33);
}

/** Converts a `list_programs` answer and makes it the page's list. */
export function adoptProgramList(answer) {
    const now = Date.now();
    setPrograms(Array.isArray(answer) ? answer.map((p) => toEntry(p, now)) : []);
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
}

function onRowsClick(e) {
    const rows = $('rows');
    const box = e.target.closest('.rcb');
    if (box && rows.contains(box)) {
        const id = box.closest('.row').dataset.id;
        const on = !state.checked.has(id);
        box.setAttribute('aria-checked', String(on));
        if (on)
            state.checked.add(id);
        else
            state.checked.delete(id);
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
