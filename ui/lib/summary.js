// Texts of the status bar, the freeable-space block and the drive block, computed from plain data.
// Pure: no DOM access, importable by node.

import {fmtDiskGB, fmtKB, fmtMB} from './format.js';
import {LIST_VIEWS} from './programs.js';
import {mbToKB} from './units.js';

export const APP_VERSION = '2.0.0';

/** Totals over every item of every leftover group. */
export function leftoverTotals(groups) {
    let items = 0;
    let kb = 0;
    for (const g of groups) {
        for (const it of g.items ?? []) {
            items++;
            kb += Number(it.sizeKb) || 0;
        }
    }
    return {groups : groups.length, items, kb};
}

export function sumMB(entries) {
    let mb = 0;
    for (const e of entries)
        mb += e.size;
    return mb;
}

/**
 * Left and right texts of the status bar.
 * `lo` is { groups, scanned, error }, `st` is the startup item list, `inShell` whether a back end
 * answers. A failed scan never reads as a clean machine.
 */
export function statusTexts({view, programs, startup, lo, inShell}) {
    const t = leftoverTotals(lo.groups);
    let left;
    if (LIST_VIEWS.includes(view)) {
        left = `共 ${programs.length} 个程序 · 合计占用 ${fmtMB(sumMB(programs))}`;
    } else if (view === 'startup') {
        const on = startup.filter((s) => s.enabled).length;
        left = `共 ${startup.length} 个启动项 · 已启用 ${on} 个`;
    } else if (view === 'leftover') {
        if (t.items > 0)
            left = `共 ${t.groups} 组残留 · ${t.items} 项 · 合计 ${fmtKB(t.kb)}`;
        else if (lo.error)
            left = '残留清理 · 扫描失败';
        else
            left = lo.scanned ? '残留清理 · 未发现残留' : '残留清理 · 尚未扫描';
    } else {
        left = `澄岚 v${APP_VERSION}`;
    }
    if (t.items > 0)
        return {left, right : `检测到 ${fmtKB(t.kb)} 残留可清理`, showGo : true};
    if (lo.error)
        return {left, right : '残留扫描失败', showGo : true};
    if (inShell && !lo.scanned)
        return {left, right : '残留尚未扫描', showGo : true};
    return {left, right : '暂无残留，系统很干净', showGo : false};
}

/** The sidebar's freeable-space block: leftovers plus every ticked program, wherever it is listed. */
export function freeableTexts({groups, programs, checked}) {
    const leftoverKb = leftoverTotals(groups).kb;
    const selectedKb = mbToKB(sumMB(programs.filter((e) => checked.has(e.id))));
    const total = leftoverKb + selectedKb;
    const hasLeftovers = leftoverKb > 0;
    return {
        total : total > 0 ? fmtKB(total) : '—',
        sub : `残留 ${leftoverKb > 0 ? fmtKB(leftoverKb) : '—'} · 已选程序 ${
            selectedKb > 0 ? fmtKB(selectedKb) : '—'}`,
        title : hasLeftovers ? '点击前往「残留清理」' : '点击前往「大型软件」',
        target : hasLeftovers ? 'leftover' : 'large',
    };
}

/** Drive letter at the start of an install path ("D:\..." or "d:/..."), upper-cased, or null. */
export function driveOf(path) {
    const m = /^([A-Za-z]):[\\/]/.exec(String(path ?? ''));
    return m ? m[1].toUpperCase() : null;
}

/** The drive block's texts from one `disk_info` answer. */
export function diskTexts(info) {
    const total = Number(info.total) || 0;
    const used = Number(info.used) || 0;
    const pct = total > 0 ? Math.round((used / total) * 100) : 0;
    return {
        name : info.system ? `系统盘 ${info.drive}` : `${info.drive} 盘 · 所选程序`,
        pct,
        used : fmtDiskGB(used),
        total : fmtDiskGB(total),
    };
}
