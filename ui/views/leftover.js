// The leftover view: its scan, the summary cards and the high-confidence pre-selection. The group
// list and cleaning are not built yet; the section shows a notice in their place.

import {call, errText, inShell} from '../backend/api.js';
import {$, scanButtonHTML} from '../components/dom.js';
import {toast} from '../components/toast.js';
import {fmtCount, fmtKB} from '../lib/format.js';
import {leftoverTotals} from '../lib/summary.js';
import {onRender, provide, render} from '../render.js';
import {data, state} from '../state.js';

const OPEN_UP_TO = 6;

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

function cardTexts() {
    const lo = data.leftover;
    let files = 0;
    let regs = 0;
    for (const g of lo.groups) {
        for (const it of g.items) {
            if (it.kind === 'reg')
                regs += Number(it.count) || 0;
            else
                files += Number(it.count) || 0;
        }
    }
    const t = leftoverTotals(lo.groups);
    return {
        size : t.items > 0 ? fmtKB(t.kb) : '—',
        files : t.items > 0 ? `共 ${fmtCount(files)} 个文件 / 快捷方式`
                : lo.scanned ? '未发现残留'
                             : '尚未扫描',
        reg : t.items > 0 ? fmtCount(regs) : '—',
        time : lo.scanned ? '刚刚' : '尚未扫描',
    };
}

export function renderLeftoverView() {
    const lo = data.leftover;
    const c = cardTexts();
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
        '<div class="card notice">残留明细的查看与清理将在后续版本中提供。</div>';
}

export async function scanLeftovers() {
    const lo = data.leftover;
    lo.scanning = true;
    renderLeftoverView();
    try {
        const answer = await call('scan_all_leftovers');
        adoptLeftovers(Array.isArray(answer) ? answer : []);
    } catch (err) {
        toast(`残留扫描失败：${errText(err)}`);
    }
    lo.scanned = true;
    lo.scanning = false;
    render('leftovers');
    const n = leftoverTotals(lo.groups).items;
    toast(n > 0 ? `扫描完成，发现 ${n} 项可清理的残留` : '扫描完成，没有发现残留');
}

export function enterLeftoverView() {
    renderLeftoverView();
    const lo = data.leftover;
    if (inShell && !lo.scanned && !lo.scanning)
        scanLeftovers();
}

export function initLeftover() {
    onRender('leftovers', renderLeftoverView);
    provide('enter:leftover', enterLeftoverView);
    $('view-leftover').addEventListener('click', (e) => {
        if (e.target.closest('#btnRescan') && !data.leftover.scanning)
            scanLeftovers();
    });
}
