// The leftover view: the scan, the cards, the groups of items with their ticks, the cleaning of the
// ticked items and the ignore action.

import {call, demoSuffix, errText, inShell} from '../backend/api.js';
import {cleanItems, confirmCleaning, reportCleaning} from '../components/cleaning.js';
import {$, scanButtonHTML} from '../components/dom.js';
import {iconHTML} from '../components/icons.js';
import {keyList, redrawKeepingFocus} from '../components/keylist.js';
import {confirmDialog} from '../components/modal.js';
import {
    loadQuarantine,
    onQuarantineChange,
    quarantine,
    quarantineListHTML,
    undoRecord,
} from '../components/quarantine.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {checkedKb, isLow, kindLabel, selectAllState, tickHigh} from '../lib/flow-texts.js';
import {fmtKB} from '../lib/format.js';
import {groupSubline, itemAmount, leftoverCards, removeItems} from '../lib/leftover-groups.js';
import {letterIcon} from '../lib/letter-icon.js';
import {leftoverTotals} from '../lib/summary.js';
import {onRender, perform, provide, render} from '../render.js';
import {data, state} from '../state.js';

const OPEN_UP_TO = 6;
const KIND_TONES = {
    reg : ' sc',
    file : ' sf'
};
const TRASH_ICON =
    '<svg class="big-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M4 7h16M9 7V4h6v3M6 7l1 ' +
    '13h10l1-13M10 11v6M14 11v6"/></svg>';

let busy = ''; // the clean button's text while cleaning runs

/** Replaces the groups: small groups start open, every high-confidence item starts ticked. */
export function adoptLeftovers(groups) {
    data.leftover.groups =
        groups.map((g) => ({...g, items : g.items ?? [], open : (g.items ?? []).length <= OPEN_UP_TO}));
    state.loChecked.clear();
    for (const g of data.leftover.groups)
        for (const it of g.items)
            if (it.confidence === 'high')
                state.loChecked.add(it.id);
}

const allItems = () => data.leftover.groups.flatMap((g) => g.items);

function boxHTML(attrs, {checked, indeterminate = false, disabled = false, title = '', label = ''}) {
    return `<input type="checkbox" class="cb" ${attrs}${checked ? ' checked' : ''}${
        indeterminate ? ' data-mixed="1"' : ''}${disabled ? ' disabled' : ''}${
        title ? ` title="${esc(title)}"` : ''}${label ? ` aria-label="${esc(label)}"` : ''}>`;
}

function itemHTML(it) {
    const low = isLow(it) ? '<span class="chip mid" title="按名称匹配，请确认后再清理">低置信</span>' : '';
    // A row of the tree for readers; its box and its ignore button are reached from the row.
    return `<div class="lo-item lo-row" role="treeitem" aria-level="2" tabindex="-1" data-item="${
               esc(it.id)}">${
               boxHTML(`tabindex="-1" data-item="${esc(it.id)}"`,
                       {checked : state.loChecked.has(it.id), label : it.path})}` +
           `<span class="chip${KIND_TONES[it.kind] ?? ''}">${kindLabel(it.kind)}</span>` +
           `<span class="lo-path" title="${esc(it.path)}">${esc(it.path)}</span>${low}` +
           `<span class="lo-size">${esc(itemAmount(it))}</span>` +
           `<button class="btn lo-ignore" type="button" tabindex="-1" data-ignore="${
               esc(it.id)}" title="以后不再显示此项">忽略</button></div>`;
}

function groupHTML(g, index) {
    const s = selectAllState(g.items, state.loChecked);
    const title = g.kind === 'shortcuts' ? g.name : `${g.name}（已卸载）`;
    return `<div class="lo-grp${g.open ? ' open' : ''}" role="treeitem" aria-level="1" aria-expanded="${
               g.open}" tabindex="-1" data-group="${index}">` +
           `<div class="lo-ghead">${boxHTML(`tabindex="-1" data-group-box="${index}"`, {
               checked : s.checked,
               indeterminate : s.indeterminate,
               disabled : s.empty,
               title : '选择该组高置信度条目',
           })}` +
           `${iconHTML({ico : letterIcon(g.name)}, 33)}<div class="nm"><div class="pname">${
               esc(title)}</div><div class="n2">${esc(groupSubline(g))}</div></div>` +
           `<span class="lo-gsize">${
               fmtKB(g.sizeKb)}</span><span class="chev" aria-hidden="true">›</span></div>` +
           (g.open ? `<div class="lo-gitems" role="group">${g.items.map(itemHTML).join('')}</div>` : '') +
           '</div>';
}

function emptyHTML() {
    const lo = data.leftover;
    // A failed scan found nothing because it looked nowhere: never the clean-machine texts.
    if (lo.error && !lo.scanning)
        return `<div class="empty lo-empty lo-failed">${TRASH_ICON}<b>残留扫描失败</b><span class="lo-why">${
            esc(lo.error)}</span><span>点击右上角「重新扫描」再试一次</span></div>`;
    const [head, sub] =
        lo.scanning ? [ '正在扫描残留…', '正在检查 Program Files / AppData / ProgramData 与注册表' ]
        : !lo.scanned
            ? [ '尚未扫描', '点击右上角「重新扫描」，检查已卸载软件遗留的文件与注册表项' ]
            : [
                  '暂无可清理的残留',
                  '通过本工具卸载软件后，遗留的文件与注册表项会汇总在这里；桌面 / 开始菜单中失效的快捷方式也会一并列出'
              ];
    return `<div class="empty lo-empty">${TRASH_ICON}<b>${head}</b><span>${sub}</span></div>`;
}

/** Over the groups of an earlier scan: the later scan that failed, so they are not taken as fresh. */
function errorHTML() {
    const lo = data.leftover;
    return lo.error && !lo.scanning && lo.groups.length
               ? `<div class="warn-box lo-error">残留扫描失败：${esc(lo.error)}</div>`
               : '';
}

export function renderLeftoverView() {
    const lo = data.leftover;
    const c = leftoverCards(lo.groups, lo.scanned, lo.error);
    const items = allItems();
    const all = selectAllState(items, state.loChecked);
    const ticked = items.filter((it) => state.loChecked.has(it.id));
    const draw = () => {
        $('view-leftover').innerHTML =
            '<div class="vhead"><div><h1>残留清理</h1><p>扫描已卸载软件遗留的文件、文件夹与注册表项。清理前会自动创建系统还原点，可放心操作。</p></div>' +
            `${scanButtonHTML('btnRescan', lo.scanning)}</div>` +
            '<div class="cards">' +
            `<div class="card stat"><span class="k">残留文件</span><b id="loSize">${
                c.size}</b><span class="s" id="loFiles">${c.files}</span></div>` +
            `<div class="card stat"><span class="k">无效注册表项</span><b id="loReg">${
                c.reg}</b><span class="s">卸载后未被清除的键值</span></div>` +
            `<div class="card stat"><span class="k">上次扫描</span><b id="loScanTime">${
                c.time}</b><span class="s">建议每周扫描一次</span></div>` +
            '</div>' +
            '<div class="card lo-card"><div class="lo-cardhead"><b>扫描结果</b><span class="lo-hint">按来源软件分组 · 点击行展开明细</span>' +
            `<label class="lo-allbox">${boxHTML('id="loAll"', {
                checked : all.checked,
                indeterminate : all.indeterminate,
                disabled : all.empty,
                title : '全选高置信度项（低置信度需逐项确认）',
            })}全选</label></div>` +
            (lo.groups.length
                 ? `${errorHTML()}<div id="loRows" role="tree" aria-label="扫描结果" data-keylist>${
                       lo.groups.map(groupHTML).join('')}</div></div>`
                 : `<div id="loRows">${errorHTML()}${emptyHTML()}</div></div>`) +
            `<div class="card lo-card" id="loQuarantine"${quarantine.records.length ? '' : ' hidden'}>${
                quarantineListHTML()}</div>` +
            `<div class="lo-bar"><span id="loInfo">已选 <b>${ticked.length}</b> 项 · 可释放 <b>${
                fmtKB(checkedKb(ticked, state.loChecked))}</b></span>` +
            '<span class="lo-note">清理前自动创建系统还原点</span>' +
            `<button class="btn danger" type="button" id="btnClean"${
                ticked.length === 0 || busy ? ' disabled' : ''}>${busy || '清理选中项'}</button></div>`;
        // `indeterminate` exists only as a property.
        for (const box of $('view-leftover').querySelectorAll('input[data-mixed]'))
            box.indeterminate = true;
    };
    redrawKeepingFocus($('view-leftover'), draw, keys);
}

export async function scanLeftovers() {
    const lo = data.leftover;
    lo.scanning = true;
    renderLeftoverView();
    let failure = '';
    try {
        const answer = await call('scan_all_leftovers');
        adoptLeftovers(Array.isArray(answer) ? answer : []);
    } catch (err) {
        failure = errText(err);
    }
    // A failure is not a completed scan: the groups and the scan state stay as they were.
    lo.error = failure;
    if (!failure)
        lo.scanned = true;
    lo.scanning = false;
    render('leftovers');
    if (failure) {
        toast(`残留扫描失败：${failure}`);
        return;
    }
    const n = leftoverTotals(lo.groups).items;
    toast(n > 0 ? `扫描完成，发现 ${n} 项可清理的残留` : '扫描完成，没有发现残留');
}

/** The result of a scan the program ran on schedule, opened from its notification. */
export function showScheduledScan(groups) {
    const lo = data.leftover;
    if (lo.scanning)
        return; // the scan in progress answers soon, and more freshly
    adoptLeftovers(Array.isArray(groups) ? groups : []);
    lo.error = '';
    lo.scanned = true;
    render('leftovers');
}

/** Takes items out of the view; answers the groups left empty. */
function dropItems(ids) {
    const {groups, emptied} = removeItems(data.leftover.groups, ids);
    data.leftover.groups = groups;
    for (const id of ids)
        state.loChecked.delete(id);
    return emptied;
}

function setBusy(text) {
    busy = text;
    render('leftovers');
}

async function cleanTicked() {
    const ticked = allItems().filter((it) => state.loChecked.has(it.id));
    if (ticked.length === 0 || busy)
        return;
    const createRestorePoint = Boolean(data.settings.createRestorePoint);
    const yes = await confirmCleaning({
        count : ticked.length,
        kb : checkedKb(ticked, state.loChecked),
        low : ticked.filter(isLow).length,
        createRestorePoint,
        restore : false,
    });
    if (!yes)
        return;
    let res;
    try {
        res = await cleanItems(ticked.map((it) => it.id), {
            createRestorePoint,
            program : programOf(ticked),
            onStep : (step) => setBusy(step === 'restore' ? '正在创建还原点…' : '正在清理…'),
        });
    } catch (err) {
        setBusy('');
        toast(`清理失败：${err}`);
        return;
    }
    busy = '';
    if (res.ok > 0) {
        for (const g of dropItems(res.okIds))
            if (g.kind === 'history')
                call('mark_history_cleaned', {name : g.name, cleaned : true}).catch(() => {});
    }
    render([ 'leftovers', 'checks' ]);
    reportCleaning(res, {view : true, days : data.settings.quarantineDays});
    await deletePermanentOnly(res.permanentOnly);
    loadQuarantine();
}

/** The group names the ticked items belong to, for the quarantine record. */
function programOf(items) {
    const ids = new Set(items.map((it) => it.id));
    const names =
        data.leftover.groups.filter((g) => g.kind === 'history' && g.items.some((it) => ids.has(it.id)))
            .map((g) => g.name);
    return [...new Set(names) ].join('、');
}

/**
 * Items whose drive has no place for a quarantine were left untouched: the user is shown them and
 * decides whether they are deleted for good.
 */
async function deletePermanentOnly(items) {
    if (!items?.length)
        return;
    const yes = await confirmDialog({
        title : '无法移入隔离区',
        message : `以下 ${items.length} 项所在的磁盘无法建立隔离区，清理后将无法撤销：\n${
            items.slice(0, 5).map((a) => a.path).join('\n')}${
            items.length > 5 ? `\n等 ${items.length} 项` : ''}\n是否永久删除？`,
        confirmText : '永久删除',
    });
    if (!yes)
        return;
    let res;
    try {
        res = await cleanItems(items.map((a) => a.id), {createRestorePoint : false, permanent : true});
    } catch (err) {
        toast(`清理失败：${err}`);
        return;
    }
    if (res.ok > 0)
        dropItems(res.okIds);
    render([ 'leftovers', 'checks' ]);
    reportCleaning(res, {view : true});
}

async function ignoreItem(id) {
    const item = allItems().find((it) => it.id === id);
    if (!item)
        return;
    const list = Array.isArray(data.settings.ignoreList) ? data.settings.ignoreList : [];
    const next = list.includes(item.path) ? list : [...list, item.path ];
    try {
        await call('save_settings', {settings : {...data.settings, ignoreList : next}});
    } catch (err) {
        toast(`保存忽略列表失败：${errText(err)}`);
        return;
    }
    data.settings.ignoreList = next;
    dropItems(new Set([ id ]));
    render([ 'leftovers', 'checks', 'ignoreList' ]);
    toast(`已加入忽略列表：${item.path}${demoSuffix()}`);
}

const setTicks = (items, on) => tickHigh(items, state.loChecked, on);

function onChange(e) {
    const box = e.target;
    if (box.id === 'loAll') {
        setTicks(allItems(), box.checked);
    } else if (box.dataset.groupBox !== undefined) {
        const g = data.leftover.groups[Number(box.dataset.groupBox)];
        if (g)
            setTicks(g.items, box.checked);
    } else if (box.dataset.item !== undefined) {
        if (box.checked)
            state.loChecked.add(box.dataset.item);
        else
            state.loChecked.delete(box.dataset.item);
    } else {
        return;
    }
    renderLeftoverView();
}

async function undoFromView(button) {
    button.disabled = true;
    const done = await undoRecord(button.dataset.id);
    // What came back is a leftover again (or a listed program, after a forced removal).
    if (done && done.ok > 0) {
        perform('refresh');
        if (!data.leftover.scanning)
            scanLeftovers();
    }
}

function onClick(e) {
    const undo = e.target.closest('[data-act="undoQuarantine"]');
    if (undo) {
        undoFromView(undo);
        return;
    }
    if (e.target.closest('#btnRescan')) {
        if (!data.leftover.scanning)
            scanLeftovers();
        return;
    }
    if (e.target.closest('#btnClean')) {
        cleanTicked();
        return;
    }
    const ignore = e.target.closest('[data-ignore]');
    if (ignore) {
        ignoreItem(ignore.dataset.ignore);
        return;
    }
    if (e.target.closest('input'))
        return;
    const head = e.target.closest('.lo-ghead');
    if (head) {
        const g = data.leftover.groups[Number(head.parentElement.dataset.group)];
        g.open = !g.open;
        renderLeftoverView();
    }
}

function toggleGroup(index, open) {
    const g = data.leftover.groups[Number(index)];
    if (!g || g.open === open)
        return;
    g.open = open;
    renderLeftoverView();
}

/**
 * In the tree: Space ticks the row's box, Enter opens or closes a group, Right opens it and Left
 * closes it; from an item, Right reaches its "忽略" and Left goes up to its group.
 */
function onTreeKey(e, row) {
    if (e.target !== row) {
        // From an item's "忽略" back to its row.
        if (e.key !== 'ArrowLeft' || !e.target.matches('[data-ignore]'))
            return false;
        row.focus();
        return true;
    }
    const group = row.dataset.group;
    if (e.key === ' ') {
        const box = row.querySelector(group !== undefined ? '[data-group-box]' : 'input[data-item]');
        if (box && !box.disabled) {
            box.checked = !box.checked;
            box.dispatchEvent(new Event('change', {bubbles : true}));
        }
        return true;
    }
    if (group !== undefined && (e.key === 'Enter' || e.key === 'ArrowRight' || e.key === 'ArrowLeft')) {
        const g = data.leftover.groups[Number(group)];
        toggleGroup(group, e.key === 'Enter' ? !g?.open : e.key === 'ArrowRight');
        return true;
    }
    if (group === undefined && e.key === 'ArrowLeft') {
        keys.focusRow(row.closest('.lo-grp'));
        return true;
    }
    if (group === undefined && e.key === 'ArrowRight') {
        row.querySelector('[data-ignore]')?.focus();
        return true;
    }
    return false;
}

const keys = keyList({
    root : () => document.getElementById('loRows'),
    rows : '.lo-grp, .lo-row',
    key : (row) => (row.dataset.group !== undefined ? `g${row.dataset.group}` : `i${row.dataset.item}`),
    onKey : onTreeKey,
});

export function enterLeftoverView() {
    renderLeftoverView();
    loadQuarantine();
    const lo = data.leftover;
    if (inShell && !lo.scanned && !lo.scanning)
        scanLeftovers();
}

export function initLeftover() {
    onRender('leftovers', renderLeftoverView);
    provide('enter:leftover', enterLeftoverView);
    provide('rescan:leftover', () => {
        if (!data.leftover.scanning)
            scanLeftovers();
    });
    onQuarantineChange(() => {
        if (state.view === 'leftover')
            renderLeftoverView();
    });
    $('view-leftover').addEventListener('click', onClick);
    $('view-leftover').addEventListener('keydown', keys.onKeydown);
    $('view-leftover').addEventListener('focusin', keys.onFocusin);
    $('view-leftover').addEventListener('change', onChange);
}
