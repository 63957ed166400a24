// The leftover view's groups after items leave them (cleaned or ignored), and the view's texts
// computed from plain data. Pure: no DOM access, importable by node.

import {fmtCount, fmtKB, relTime} from './format.js';

/** A group's totals from its items: size, non-registry count and registry count. */
export function groupTotals(items) {
    let sizeKb = 0;
    let fileCount = 0;
    let regCount = 0;
    for (const it of items) {
        sizeKb += Number(it.sizeKb) || 0;
        if (it.kind === 'reg')
            regCount += Number(it.count) || 0;
        else
            fileCount += Number(it.count) || 0;
    }
    return {sizeKb, fileCount, regCount};
}

/**
 * Takes the items whose id is in `gone` out of `groups`. A group left empty is dropped and listed
 * in `emptied`; a group that lost only some items gets its totals recomputed; untouched groups
 * keep the scan's own totals.
 */
export function removeItems(groups, gone) {
    const kept = [];
    const emptied = [];
    for (const g of groups) {
        const items = g.items.filter((it) => !gone.has(it.id));
        if (items.length === g.items.length)
            kept.push(g);
        else if (items.length === 0)
            emptied.push(g);
        else
            kept.push({...g, items, ...groupTotals(items)});
    }
    return {groups : kept, emptied};
}

/** The sub-line under a group's title. */
export function groupSubline(g, now = Date.now()) {
    const files = Number(g.fileCount) || 0;
    if (g.kind === 'shortcuts')
        return `${files} 个指向不存在程序的快捷方式`;
    const counts = `${files} 个文件 · ${Number(g.regCount) || 0} 项注册表`;
    const when = relTime(g.uninstalledAt, now);
    return when ? `${when} · ${counts}` : counts;
}

/** The size column of an item row in the leftover view. */
export function itemAmount(it) {
    const count = Number(it.count) || 0;
    if (it.kind === 'reg')
        return `${count} 项`;
    return `${count > 1 ? `${count} 个 · ` : ''}${fmtKB(it.sizeKb)}`;
}

/** Texts of the three cards over all items of all groups; `error` of a failed last scan. */
export function leftoverCards(groups, scanned, error = '') {
    let n = 0;
    let kb = 0;
    let files = 0;
    let regs = 0;
    for (const g of groups) {
        for (const it of g.items) {
            n++;
            kb += Number(it.sizeKb) || 0;
            if (it.kind === 'reg')
                regs += Number(it.count) || 0;
            else
                files += Number(it.count) || 0;
        }
    }
    return {
        size : n > 0 ? fmtKB(kb) : '—',
        files : n > 0 ? `共 ${fmtCount(files)} 个文件 / 快捷方式`
                : error   ? '扫描失败'
                : scanned ? '未发现残留'
                          : '尚未扫描',
        reg : n > 0 ? fmtCount(regs) : '—',
        time : scanned ? '刚刚' : '尚未扫描',
    };
}
