// Texts and figures of the uninstall flows (standard, batch, forced) computed from plain data: the
// confirmation line, the step bar, log lines, leftover tiles and ticks, the cleaning question, the
// forced preview and the result. Pure: no DOM access, importable by node.

import {fmtCount, fmtFreed, fmtKB} from './format.js';
import {RESTART_NOTE} from './quiet.js';
import {mbToKB} from './units.js';

export const STEP_NAMES = [ '确认', '卸载', '清理残留' ];
export const CHIP_NAMES_SHOWN = 6;

/** "卸载完成后将…；清理时会…。" from the page's settings. */
export function afterLine({autoScanLeftover, createRestorePoint}) {
    const a =
        autoScanLeftover ? '自动扫描残留文件与注册表项，确认后再清理' : '跳过残留扫描（可在设置中开启）';
    const b = createRestorePoint ? '先创建系统还原点' : '直接删除（未开启还原点保护）';
    return `卸载完成后将${a}；清理时会${b}。`;
}

/** The information box of a standard confirmation; a batch runs "逐个". */
export function standardInfo(batch) {
    return `将调用该程序自带的官方卸载程序完成卸载${
        batch ? '，逐个执行' : ''}。如弹出卸载向导，请按提示完成操作。`;
}

/** Names of a batch as chips: the first six, and the number of the others (0 when none). */
export function jobChips(jobs) {
    return {
        names : jobs.slice(0, CHIP_NAMES_SHOWN).map((j) => j.name),
        more : Math.max(0, jobs.length - CHIP_NAMES_SHOWN)
    };
}

/**
 * The three steps for current index `c` (0–3): each { state: 'done' | 'active' | 'plain' |
 * 'skipped', mark } and whether the line before it is marked done.
 */
export function stepStates(c, {skipped = false} = {}) {
    return STEP_NAMES.map((name, i) => {
        if (skipped && i === 2)
            return {name, state : 'skipped', mark : '—', lineDone : false};
        const state = i < c ? 'done' : i === c ? 'active' : 'plain';
        return {name, state, mark : state === 'done' ? '✓' : String(i + 1), lineDone : i > 0 && i <= c};
    });
}

/** The command a job's log names: the uninstall string, else the quiet one, else empty. */
export const commandOf = (job) => job.uninstallString || job.quietUninstallString || '';

/** Seconds with one decimal: "12.3 s". */
export const secondsText = (ms) => `${((Number(ms) || 0) / 1000).toFixed(1)} s`;

/** "退出码 N · 用时 X s" of one `UninstallResult`. */
export function exitLine(r) {
    const code = Number.isInteger(r?.exitCode) ? String(r.exitCode) : '未知';
    return `退出码 ${code} · 用时 ${secondsText(r?.elapsedMs)}`;
}

/** The three tiles of the leftover step. */
export function leftoverTiles(items) {
    let files = 0;
    let folders = 0;
    let regs = 0;
    for (const it of items) {
        const n = Number(it.count) || 0;
        if (it.kind === 'reg')
            regs += n;
        else
            files += n;
        if (it.kind === 'folder')
            folders++;
    }
    return {
        files : `${fmtCount(files)} 个`,
        folders : `${fmtCount(folders)} 个`,
        regs : `${fmtCount(regs)} 项`
    };
}

const KIND_CHIPS = {
    folder : '文件夹',
    reg : '注册表',
    file : '文件'
};

/** Label of an item's type chip; unknown kinds read as a folder. */
export const kindLabel = (kind) => KIND_CHIPS[kind] ?? '文件夹';

/** Size column of an item: registry items count values, the rest show their size. */
export const itemSizeText = (it) => (it.kind === 'reg' ? `${Number(it.count) || 0} 项` : fmtKB(it.sizeKb));

export const isLow = (it) => it.confidence === 'low';

/** KB of the ticked items. */
export function checkedKb(items, checked) {
    let kb = 0;
    for (const it of items)
        if (checked.has(it.id))
            kb += Number(it.sizeKb) || 0;
    return kb;
}

/**
 * The select-all box over the items that are not low-confidence: ticked when there are some and
 * all are ticked, mixed when only some are, and `empty` when there are none (it ticks nothing).
 */
export function selectAllState(items, checked) {
    let n = 0;
    let on = 0;
    for (const it of items) {
        if (isLow(it))
            continue;
        n++;
        if (checked.has(it.id))
            on++;
    }
    return {checked : n > 0 && on === n, indeterminate : on > 0 && on < n, empty : n === 0};
}

/** Ticks (`on`) or unticks every item of `items` that is not low-confidence, in the set `checked`. */
export function tickHigh(items, checked, on) {
    for (const it of items) {
        if (isLow(it))
            continue;
        if (on)
            checked.add(it.id);
        else
            checked.delete(it.id);
    }
}

/** The cleaning question shared by the flow's leftover step and the leftover view. */
export function cleanMessage({count, kb, low, restore}) {
    let m = `将清理 ${count} 项，预计释放 ${fmtKB(kb)}。`;
    if (low > 0)
        m += `\n其中 ${low} 项为按名称匹配（低置信度），请确认这些路径确实属于已卸载的程序。`;
    m += restore ? '\n清理前会创建系统还原点。' : '\n当前未开启还原点保护，删除后无法恢复。';
    return m;
}

/** Sums the answers of `clean_leftovers`: ok count and ids, freed KB and the failed answers. */
export function cleanSummary(answers) {
    const list = Array.isArray(answers) ? answers : [];
    let ok = 0;
    let freedKb = 0;
    const failed = [];
    const okIds = new Set();
    let quarantineId = '';
    for (const a of list) {
        if (a && a.ok) {
            ok++;
            okIds.add(a.id);
            freedKb += Number(a.freedKb) || 0;
            quarantineId = quarantineId || String(a.quarantineId || '');
        } else {
            failed.push(a ?? {});
        }
    }
    const permanentOnly = failed.filter((a) => a.permanentOnly);
    return {ok, okIds, freedKb, failed, quarantineId, permanentOnly};
}

/** What a cleaning moved into the quarantine says instead of a freed size. */
export function quarantineNote(days) { return `已移入隔离区，${Number(days) || 7} 天后自动清除`; }

/** "{n} 个：a (PID 1)、b (PID 2)、c (PID 3) 等 {n} 个", or the no-process text. */
export function processFact(processes) {
    const list = Array.isArray(processes) ? processes : [];
    if (!list.length)
        return '无（当前没有进程在运行）';
    const shown = list.slice(0, 3).map((p) => `${p.name} (PID ${p.pid})`).join('、');
    return `${list.length} 个：${shown}${list.length > 3 ? ` 等 ${list.length} 个` : ''}`;
}

/** The warning about other programs installed below the folder, or empty. */
export function sharedWarning(shared) {
    const list = Array.isArray(shared) ? shared : [];
    if (!list.length)
        return '';
    const names = list.slice(0, 5).join('、') + (list.length > 5 ? ` 等 ${list.length} 个` : '');
    return `该目录下还有其他已安装程序：${names}，删除后这些程序的条目可能失效。`;
}

/** Facts of an allowed `ForcePreview`, label and value. */
export function previewFacts(p) {
    return [
        [ '将删除目录', p.dir || '（注册表未记录安装目录，将跳过）' ],
        [ '将结束进程', processFact(p.processes) ],
        [ '注册表卸载项', p.registryKey || '（跳过）' ],
    ];
}

/** The head of the question before a forced removal deletes for good what no quarantine can take. */
export const PERMANENT_HEAD = '以下内容所在的磁盘无法建立隔离区，强制卸载后将无法撤销：';

/** Whether "确认强制卸载" may be pressed. */
export function forceGoEnabled({blocked, kill, dir, reg, ack, forceConfirm}) {
    return !blocked && (kill || dir || reg) && (!forceConfirm || ack);
}

/** Log lines of a `ForceResult`, in order: { text, tone: '' | 'ok' | 'warn' }; adds freed KB. */
export function forceLogLines(r) {
    const lines = [];
    let freedKb = 0;
    if (r.killed?.length)
        lines.push({text : `已结束进程 ${r.killed.join('、')}`, tone : 'ok'});
    if (r.killFailed?.length)
        lines.push({text : `${r.killFailed.length} 个进程未能结束：${r.killFailed[0]}`, tone : 'warn'});
    if (r.dir) {
        if (r.dirRemoved) {
            freedKb += Number(r.freedKb) || 0;
            lines.push({text : `已删除安装目录 ${r.dir} 释放 ${fmtFreed(r.freedKb)}`, tone : 'ok'});
        } else {
            lines.push({text : `删除安装目录 ${r.dir} 未完成：${r.dirError}`, tone : 'warn'});
        }
    }
    if (r.registryKey) {
        lines.push(
            r.registryRemoved
                ? {text : `已删除注册表卸载项 ${r.registryKey} ✓`, tone : 'ok'}
                : {text : `删除注册表卸载项 ${r.registryKey} 失败：${r.registryError}`, tone : 'warn'});
    }
    for (const n of r.notes ?? [])
        lines.push({text : String(n), tone : ''});
    return {lines, freedKb};
}

/**
 * The result dialog's texts. `flow` holds jobs, force, results and forceFreedKb; `cleaned`,
 * `cleanCount` and `cleanKb` come from the leftover step.
 */
export function resultTexts(flow, {cleaned, cleanCount, cleanKb}) {
    const okJobs = flow.results.filter((r) => r.ok);
    const removedKb = flow.force ? 0 : mbToKB(okJobs.reduce((s, r) => s + (Number(r.job.size) || 0), 0));
    const freedKb = removedKb + (Number(cleanKb) || 0) + (Number(flow.forceFreedKb) || 0);
    const tail = flow.force ? '已强制卸载' : flow.jobs.length === 1 ? '卸载完成' : '已卸载完成';
    const title =
        flow.jobs.length === 1 ? `「${flow.jobs[0].name}」${tail}` : `${okJobs.length} 个程序${tail}`;
    const text = !cleaned ? '已跳过残留清理，可稍后在「残留清理」页面处理。'
                 : cleanCount > 0 ? `残留文件与注册表项已清理（${cleanCount} 项），系统保持干净。`
                                  : '没有发现残留，卸载很干净。';
    const last = okJobs.length ? okJobs[okJobs.length - 1].r : null;
    const code = Number.isInteger(last?.exitCode) ? ` · 退出码 ${last.exitCode}` : '';
    const partial = flow.results.filter((r) => r.partial);
    let warning = '';
    if (partial.length) {
        const first = partial[0].r ?? {};
        const reason = first.dirError || first.registryError || '部分内容未能删除';
        warning = `部分内容未能删除：${partial.map((r) => r.job.name).join('、')}：${
            reason}\n可点击「打开安装目录」确认后手动处理，或重启后重试。`;
    }
    const restart = okJobs.filter((r) => r.r?.restartRequired === true);
    if (restart.length) {
        const names = flow.jobs.length === 1 ? '' : `：${restart.map((r) => r.job.name).join('、')}`;
        warning = [ warning, `${RESTART_NOTE}${names}` ].filter(Boolean).join('\n');
    }
    return {
        title,
        text,
        figures : [
            [ fmtFreed(freedKb), `释放磁盘空间${flow.force ? '（实测）' : '（估算）'}` ],
            [ cleaned ? fmtCount(cleanCount) : '—', '清理残留项' ],
            [ `${secondsText(flow.elapsedMs)}${code}`, flow.force ? '操作用时' : '卸载用时' ],
        ],
        warning,
    };
}
