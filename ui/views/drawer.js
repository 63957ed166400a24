// The detail drawer of the list views: head, tag chips, facts and the actions on one program.
// Rendering it also points the sidebar's drive block at the selected program's drive.

import {call, demoSuffix, errText, inShell} from '../backend/api.js';
import {$} from '../components/dom.js';
import {iconHTML} from '../components/icons.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {fmtMB} from '../lib/format.js';
import {isStoreApp, TAG_LABELS, uninstallBlockReason} from '../lib/programs.js';
import {driveOf} from '../lib/summary.js';
import {onRender, perform, render} from '../render.js';
import {data, state} from '../state.js';

const EMPTY =
    '<div class="dt-empty"><svg viewBox="0 0 48 48" width="44" height="44" aria-hidden="true"><rect x="8" y="10" width="32" height="28" rx="5" fill="none" stroke="currentColor" stroke-width="2.5"/><path d="M16 20h16M16 27h10" stroke="currentColor" stroke-width="2.5" stroke-linecap="round"/></svg>' +
    '<b>选择左侧的程序</b><span>查看详细信息</span></div>';

let driveWanted = null; // key of the drive the latest drawer render asked for

function fact(label, value, {path = false} = {}) {
    const attrs = path ? ` class="fv mono clamp2" title="${esc(value)}"` : ' class="fv"';
    return `<div class="fact"><span class="fk">${label}</span><span${attrs}>${esc(value)}</span></div>`;
}

export function renderDrawer() {
    const el = $('detail');
    const e = data.byId.get(state.sel);
    if (!e) {
        el.innerHTML = EMPTY;
    } else {
        const chips = e.tags.length
                          ? `<div class="dt-chips">${
                                e.tags
                                    .map((t) => `<span class="chip dot ${t === 'system' ? 'mid' : 'blue'}">${
                                             TAG_LABELS[t]}</span>`)
                                    .join('')}</div>`
                          : '';
        // Windows removes packaged apps itself: no forced removal, and none at all for its own.
        const store = isStoreApp(e);
        const blocked = uninstallBlockReason(e);
        const note =
            store ? '卸载由 Windows 完成；之后将扫描该应用留在本机的数据文件夹，确认后再清理。'
                  : '卸载完成后将自动扫描该程序的文件与注册表残留，确认后再清理；清理前会创建系统还原点。';
        const uninstall =
            blocked
                ? `<button class="btn danger wide" type="button" data-dact="uninstall" disabled title="${
                      esc(blocked)}">卸载</button><div class="dt-reason" id="dtBlocked">${esc(blocked)}</div>`
                : '<button class="btn danger wide" type="button" data-dact="uninstall">卸载</button>';
        const force =
            store
                ? ''
                : '<button class="btn danger-outline wide" type="button" data-dact="force">强制卸载</button>';
        el.innerHTML =
            `<div class="dt-head">${iconHTML(e, 62)}<div class="dt-name">${
                esc(e.name)}</div><div class="dt-pub">${esc(e.pub)}</div></div>` +
            chips + '<div class="facts">' + fact('版本', e.ver) + fact('占用空间', fmtMB(e.size)) +
            fact('安装日期', e.date) + fact('安装位置', e.path || '—', {path : true}) + '</div>' +
            `<div class="dt-note">${note}</div>` +
            '<div class="dt-actions">' + uninstall + force +
            '<button class="btn outline wide" type="button" data-dact="open">打开安装目录</button>' +
            '</div>';
    }
    // With nothing selected the block keeps what it shows (the system drive after start-up).
    if (inShell && e)
        showDriveOf(e);
}

/** Shows the drive of the program (or the system drive), from the cache or one `disk_info` call. */
export async function showDriveOf(entry) {
    const letter = driveOf(entry?.path);
    const key = letter ?? 'SYS';
    driveWanted = key;
    const info = data.disk.get(key) ?? (await askDisk(letter, key));
    // A later selection may have asked for another drive while this answer travelled.
    if (info && driveWanted === key)
        render('drive', info);
}

/** Asks `disk_info` and caches answers that know the drive's size; anything else gives null. */
async function askDisk(letter, key) {
    let info;
    try {
        info = await call('disk_info', {drive : letter});
    } catch {
        return null;
    }
    if (!info || !(Number(info.total) > 0))
        return null;
    data.disk.set(key, info);
    return info;
}

/** The start-up query of the system drive; shown when the drawer shows no drive of its own. */
export async function querySystemDrive() {
    const info = await askDisk(null, 'SYS');
    if (info && (driveWanted === null || driveWanted === 'SYS'))
        render('drive', info);
}

async function openInstallDir(e) {
    if (!e.path) {
        toast('该程序未提供安装目录');
        return;
    }
    try {
        await call('open_in_explorer', {path : e.path});
        toast(`已在资源管理器中打开：${e.path}${demoSuffix()}`);
    } catch (err) {
        toast(errText(err));
    }
}

export function initDrawer() {
    for (const change of ['programs', 'selection', 'drawer'])
        onRender(change, renderDrawer);
    $('detail').addEventListener('click', (ev) => {
        const b = ev.target.closest('[data-dact]');
        if (!b)
            return;
        const e = data.byId.get(state.sel);
        if (!e)
            return;
        if (b.dataset.dact === 'uninstall')
            perform('uninstall', [ e ], {force : false});
        else if (b.dataset.dact === 'force')
            perform('uninstall', [ e ], {force : true});
        else
            openInstallDir(e);
    });
}
