// The leftover step after a run: scans of every job that succeeded, the item list with its ticks,
// and cleaning the ticked items; then the result.

import {call, demoSuffix, inShell} from '../backend/api.js';
import {DEMO_SCAN_MS, demoScanItems} from '../backend/demo-flows.js';
import {cleanItems, confirmCleaning, reportCleaning, showCleaningDialog} from '../components/cleaning.js';
import {iconHTML} from '../components/icons.js';
import {dlgHead, showModal} from '../components/modal.js';
import {stepBarHTML} from '../components/steps.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {
    checkedKb,
    isLow,
    itemSizeText,
    kindLabel,
    leftoverTiles,
    selectAllState,
    tickHigh
} from '../lib/flow-texts.js';
import {fmtKB} from '../lib/format.js';
import {data} from '../state.js';

import {alive, part} from './progress.js';
import {showResult} from './result.js';

/**
 * Hooks of the demo scan (`scan(job)` answers items or a promise of them); the page's debugging
 * handle lets tests choose what it finds and when.
 */
export const demoHooks = {
    scan : demoScanItems
};

const head = (flow, sub) =>
    dlgHead({tile : iconHTML(flow.jobs[0], 40), title : '扫描残留', sub, subId : 'mSub'});

const wait = (flow, ms) => new Promise((resolve) => flow.timers.push(setTimeout(resolve, ms)));

/** After a run: the leftover step when the settings ask for it, else the result. */
export function afterRun(flow) {
    if (data.settings.autoScanLeftover)
        return scanStep(flow);
    showResult(flow, {cleaned : false});
    return undefined;
}

async function scanStep(flow) {
    flow.phase = 'scan';
    flow.node = showModal(
        stepBarHTML(2) + head(flow, '正在检查文件系统与注册表…') +
        '<div class="dlg-body wait"><span class="spin big" aria-hidden="true"></span><b>正在扫描残留文件与注册表项…</b>' +
        '<span>扫描范围：Program Files · ProgramData · AppData · 注册表 Software</span></div>' +
        '<div class="dlg-foot"><span class="foot-hint">按程序名称 / 安装位置 / 发布商匹配，清理前请逐项确认</span></div>');
    const items = [];
    const okJobs = flow.results.filter((r) => r.ok).map((r) => r.job);
    if (!inShell) {
        await wait(flow, DEMO_SCAN_MS);
        for (const job of okJobs)
            for (const it of await demoHooks.scan(job))
                items.push({...it, job : job.name});
    } else {
        for (const job of okJobs) {
            if (!alive(flow))
                return;
            const sub = part(flow, 'mSub');
            if (sub)
                sub.textContent = `正在检查「${job.name}」的相关位置…`;
            let found;
            try {
                found = await call('scan_leftovers', {id : job.id});
            } catch {
                continue;
            }
            for (const it of Array.isArray(found) ? found : [])
                items.push({...it, job : job.name});
        }
    }
    if (!alive(flow))
        return;
    flow.scanItems = items;
    flow.scanChecked = new Set(items.filter((it) => it.confidence === 'high').map((it) => it.id));
    if (!items.length) {
        showNothingFound(flow);
        return;
    }
    showItems(flow);
}

function showNothingFound(flow) {
    flow.phase = 'pick';
    flow.node = showModal(
        stepBarHTML(2) + head(flow, '扫描完成') +
        '<div class="dlg-body wait"><span class="big-ok" aria-hidden="true">✓</span><b>没有发现残留</b>' +
        '<span>程序已卸载干净，没有遗留的文件与注册表项</span></div>' +
        '<div class="dlg-foot"><button class="btn primary" type="button" data-act="startRealDone">完成</button></div>');
}

function itemHTML(it, checked) {
    const low = isLow(it) ? '<span class="chip high" title="按名称匹配，请确认后再勾选">低置信</span>' : '';
    return `<label class="lo-item"><input type="checkbox" data-item="${esc(it.id)}"${
               checked.has(it.id) ? ' checked' : ''}>` +
           `<span class="chip ${
               it.kind === 'reg'    ? 'blue'
               : it.kind === 'file' ? 'sc'
                                    : 'mid'}">${kindLabel(it.kind)}</span>` +
           `<span class="lo-path mono" title="${esc(it.path)}">${esc(it.path)}</span>${low}` +
           `<span class="lo-size">${esc(itemSizeText(it))}</span></label>`;
}

// Only the rows near the visible part of the list are in the document (padding stands in for the
// others), so a scan with hundreds of items opens and re-renders within a frame.
const ITEM_PX = 32;
const OVERSCAN = 10;

/** Writes the item rows near the list's scroll position. */
function renderItemList(flow) {
    const list = part(flow, 'stepItems');
    const rows = part(flow, 'stepRows');
    if (!list || !rows)
        return;
    const items = flow.scanItems;
    const visible = Math.ceil((list.clientHeight || 236) / ITEM_PX) + 1;
    const firstVisible = Math.min(Math.max(0, items.length - visible), Math.floor(list.scrollTop / ITEM_PX));
    const first = Math.max(0, firstVisible - OVERSCAN);
    const last = Math.min(items.length, firstVisible + visible + OVERSCAN);
    let html = '';
    for (let i = first; i < last; i++)
        html += itemHTML(items[i], flow.scanChecked);
    rows.innerHTML = html;
    rows.style.paddingTop = `${first * ITEM_PX}px`;
    rows.style.paddingBottom = `${(items.length - last) * ITEM_PX}px`;
    flow.painted = {first, last};
    syncTicks(flow);
}

function onItemsScroll(flow) {
    const list = part(flow, 'stepItems');
    const visible = Math.ceil(list.clientHeight / ITEM_PX) + 1;
    const firstVisible = Math.floor(list.scrollTop / ITEM_PX);
    if (Math.abs(Math.max(0, firstVisible - OVERSCAN) - flow.painted.first) > OVERSCAN / 2 ||
        Math.abs(Math.min(flow.scanItems.length, firstVisible + visible + OVERSCAN) - flow.painted.last) >
            OVERSCAN / 2)
        renderItemList(flow);
}

/** The clean button and the select-all box after a change of the ticks. */
function syncTicks(flow) {
    const go = part(flow, 'stepClean');
    go.textContent = `清理残留（${fmtKB(checkedKb(flow.scanItems, flow.scanChecked))}）`;
    go.disabled = flow.scanChecked.size === 0;
    const all = part(flow, 'stepAll');
    const s = selectAllState(flow.scanItems, flow.scanChecked);
    all.checked = s.checked;
    all.indeterminate = s.indeterminate;
}

function onTick(flow, e) {
    const box = e.target;
    if (box.id === 'stepAll') {
        tickHigh(flow.scanItems, flow.scanChecked,
                 box.checked && !selectAllState(flow.scanItems, flow.scanChecked).empty);
        renderItemList(flow);
        return;
    }
    const id = box.dataset.item;
    if (id === undefined)
        return;
    if (box.checked)
        flow.scanChecked.add(id);
    else
        flow.scanChecked.delete(id);
    syncTicks(flow);
}

function showItems(flow) {
    flow.phase = 'pick';
    const t = leftoverTiles(flow.scanItems);
    const restoreHint =
        data.settings.createRestorePoint
            ? '<span class="foot-hint ok">✓ 清理前将创建系统还原点</span>'
            : '<span class="foot-hint">未开启还原点保护（可在「设置 → 卸载行为」中开启）</span>';
    flow.node = showModal(
        stepBarHTML(2) + head(flow, '扫描完成') +
        `<div class="dlg-body"><div class="lo-head">扫描完成，共发现 ${
            flow.scanItems.length} 项残留，请确认清理范围</div>` +
        `<div class="tiles"><div class="tile"><b>${t.files}</b><span>残留文件</span></div>` +
        `<div class="tile"><b>${t.folders}</b><span>残留文件夹</span></div>` +
        `<div class="tile"><b>${t.regs}</b><span>注册表项</span></div></div>` +
        '<div class="lo-items" id="stepItems"><div id="stepRows"></div></div>' +
        '<label class="lo-item all"><input type="checkbox" id="stepAll">' +
        '<span>全选高置信度项（低置信度请逐项确认后勾选）</span></label></div>' +
        `<div class="dlg-foot">${restoreHint}<span class="grow"></span>` +
        '<button class="btn" type="button" data-act="skipClean">跳过清理</button>' +
        '<button class="btn danger" type="button" id="stepClean" data-act="doRealClean" disabled></button></div>');
    flow.listNode = flow.node;
    flow.node.addEventListener('change', (e) => onTick(flow, e));
    let queued = false;
    part(flow, 'stepItems').addEventListener('scroll', () => {
        if (queued)
            return;
        queued = true;
        requestAnimationFrame(() => {
            queued = false;
            onItemsScroll(flow);
        });
    });
    renderItemList(flow);
}

/** "完成" when nothing was found: cleaned, with nothing to count. */
export function nothingFoundDone(flow) {
    if (flow.phase === 'pick')
        showResult(flow, {cleaned : true});
}

export function skipCleaning(flow) {
    if (flow.phase === 'pick')
        showResult(flow, {cleaned : false});
}

/** "清理残留": confirm, restore point, `clean_leftovers`, history marks, toasts, result. */
export async function cleanTicked(flow) {
    if (flow.phase !== 'pick' || flow.scanChecked.size === 0)
        return;
    flow.phase = 'confirmClean';
    const ticked = flow.scanItems.filter((it) => flow.scanChecked.has(it.id));
    const restorePoint = data.settings.createRestorePoint;
    const yes = await confirmCleaning({
        count : ticked.length,
        kb : checkedKb(ticked, flow.scanChecked),
        low : ticked.filter(isLow).length,
        createRestorePoint : restorePoint,
    });
    if (!yes) {
        flow.phase = 'pick';
        return;
    }
    flow.phase = 'cleaning';
    flow.node = showCleaningDialog({createRestorePoint : restorePoint});
    let res;
    try {
        res = await cleanItems(
            ticked.map((it) => it.id),
            {createRestorePoint : restorePoint, program : flow.jobs.map((j) => j.name).join('、')});
    } catch (err) {
        toast(`清理失败：${err}`);
        if (alive(flow)) {
            flow.phase = 'pick';
            flow.node = showModal(flow.listNode);
            part(flow, 'stepClean').disabled = false;
        }
        return;
    }
    if (res.failed.length === 0)
        for (const r of flow.results.filter((x) => x.ok))
            call('mark_history_cleaned', {name : r.job.name, cleaned : true}).catch(() => {});
    reportCleaning(res);
    data.leftover.scanned = false;
    if (alive(flow))
        showResult(flow, {
            cleaned : true,
            cleanCount : res.ok,
            cleanKb : res.freedKb,
            quarantined : Boolean(res.quarantineId)
        });
    else
        toast(`已清理 ${res.ok} 项残留${demoSuffix()}`);
}
