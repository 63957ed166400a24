// The startup view: the scan, the counters, the item table with its switches, showing an item's
// target and removing an item.

import {call, demoSuffix, errText, inShell} from '../backend/api.js';
import {$, scanButtonHTML} from '../components/dom.js';
import {iconHTML} from '../components/icons.js';
import {keyList, redrawKeepingFocus} from '../components/keylist.js';
import {confirmDialog} from '../components/modal.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {letterIcon} from '../lib/letter-icon.js';
import {onRender, provide, render} from '../render.js';
import {data} from '../state.js';

const IMPACTS = {
    high : [ 'high', '高' ],
    mid : [ 'mid', '中' ],
    low : [ 'low', '低' ]
};
const BOLT_ICON =
    '<svg class="big-ico" viewBox="0 0 24 24" aria-hidden="true"><path d="M13 3 5 14h6l-1 7 8-11h-6z"/></svg>';
const FOLDER_ICON =
    '<svg class="ni" viewBox="0 0 16 16" aria-hidden="true"><path d="M2 4.5h4l1.5 1.5H14v6.5H2z"/></svg>';
const TRASH_ICON =
    '<svg class="ni" viewBox="0 0 16 16" aria-hidden="true"><path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.7 9h5.6l.7-9"/></svg>';

/** The impact chip; an unexpected value reads as "mid". */
function impactHTML(impact) {
    const [tone, label] = IMPACTS[impact] ?? IMPACTS.mid;
    return `<span class="chip ${tone}" title="按目标程序大小等给出的参考值">${label}</span>`;
}

// Each row is one row of a grid for readers; its controls are reached with Left and Right.
function rowHTML(s, index) {
    return `<div class="st-row${s.enabled ? '' : ' off'}" role="row" tabindex="-1" data-index="${index}">` +
           `<div class="c-name" role="gridcell">${
               iconHTML(
                   {ico : letterIcon(s.name)},
                   33)}<div class="nm"><div class="pname">${esc(s.name)}</div><div class="n2 st-cmd" title="${
               esc(s.command)}">${esc(s.command)}</div></div></div>` +
           `<div class="st-pub" role="gridcell">${esc(s.publisher || '—')}</div>` +
           `<div class="st-src" role="gridcell">${esc(s.source)}</div>` +
           `<div role="gridcell">${impactHTML(s.impact)}</div>` +
           `<div role="gridcell"><label class="st-state"><input type="checkbox" class="switch" tabindex="-1" data-switch="${
               index}"${s.enabled ? ' checked' : ''}><span>${
               s.enabled ? '已启用' : '已禁用'}</span></label></div>` +
           `<div class="st-acts" role="gridcell"><button class="btn icon-btn st-loc" type="button" tabindex="-1" data-loc="${
               index}" title="打开所在位置" aria-label="打开所在位置">${FOLDER_ICON}</button>` +
           `<button class="btn icon-btn st-del" type="button" tabindex="-1" data-del="${
               index}" title="移出启动项" aria-label="移出启动项">${TRASH_ICON}</button></div></div>`;
}

function emptyHTML() {
    const st = data.startup;
    const [head, sub] = st.scanning ? [ '正在扫描启动项…', '正在读取注册表 Run 键与启动文件夹' ]
                        : !st.scanned ? [ '尚未扫描', '点击右上角「重新扫描」，读取开机自启动的程序' ]
                                      : [ '没有发现启动项', '系统中没有检测到随开机启动的项目' ];
    return `<div class="empty st-empty">${BOLT_ICON}<b>${head}</b><span>${sub}</span></div>`;
}

export function renderStartupView() {
    const st = data.startup;
    const on = st.items.filter((s) => s.enabled).length;
    const high = st.items.filter((s) => s.impact === 'high').length;
    const draw = () => {
        $('view-startup').innerHTML =
            '<div class="vhead"><div><h1>启动项管理</h1><p>管理随系统启动的程序，加快开机速度。禁用后的项目仍会保留，可随时重新启用；建议优先处理「高影响」项目。</p></div>' +
            `${scanButtonHTML('btnStartupScan', st.scanning)}</div>` +
            '<div class="cards">' +
            `<div class="card stat"><span class="k">启动项总数</span><b id="stTotal">${
                st.items.length}</b><span class="s">来自注册表 Run 键与启动文件夹</span></div>` +
            `<div class="card stat"><span class="k">已启用</span><b id="stOn">${
                on}</b><span class="s">随开机自动运行</span></div>` +
            `<div class="card stat"><span class="k">高影响</span><b id="stHigh">${
                high}</b><span class="s">拖慢开机的概率较大</span></div>` +
            '</div>' +
            '<div class="card st-card" role="grid" aria-label="启动项" data-keylist><div class="st-head" role="row">' +
            '<span role="columnheader">启动项</span><span role="columnheader">发布者</span>' +
            '<span role="columnheader">来源</span><span role="columnheader">影响</span>' +
            '<span role="columnheader">状态</span><span role="columnheader" aria-label="操作"></span></div>' +
            (st.items.length
                 ? `<div id="startupRows" role="rowgroup">${st.items.map(rowHTML).join('')}</div></div>`
                 : `<div id="startupRows">${emptyHTML()}</div></div>`);
    };
    redrawKeepingFocus($('view-startup'), draw, keys);
}

export async function scanStartup() {
    const st = data.startup;
    st.scanning = true;
    renderStartupView();
    try {
        const answer = await call('list_startup');
        st.items = Array.isArray(answer) ? answer : [];
    } catch (err) {
        toast(`启动项扫描失败：${errText(err)}`);
    }
    st.scanned = true;
    st.scanning = false;
    render('startup');
}

const itemAt = (index) => data.startup.items[Number(index)];

async function setEnabled(box) {
    const item = itemAt(box.dataset.switch);
    if (!item)
        return;
    const enabled = box.checked;
    box.disabled = true;
    try {
        await call('set_startup_enabled', {id : item.id, enabled});
    } catch (err) {
        toast(errText(err));
        render('startup');
        return;
    }
    item.enabled = enabled;
    render('startup');
    toast(`已${enabled ? '启用' : '禁用'}「${item.name}」的自动启动${demoSuffix()}`);
}

async function showLocation(item) {
    if (!item.location) {
        toast('该启动项未提供目标文件路径');
        return;
    }
    try {
        await call('open_startup_location', {path : item.location});
        toast(`已在资源管理器中定位${demoSuffix()}`);
    } catch (err) {
        toast(errText(err));
    }
}

async function removeItem(item) {
    const yes = await confirmDialog({
        title : `移出启动项：${item.name}`,
        message :
            '将删除该启动项（注册表 Run 值或启动文件夹中的快捷方式），程序本身不会被卸载，之后也可以重新添加。',
        confirmText : '移出',
    });
    if (!yes)
        return;
    try {
        await call('remove_startup', {id : item.id});
    } catch (err) {
        toast(errText(err));
        return;
    }
    // An id names one entry of one key: a value of the same name in the other Run key stays listed.
    data.startup.items = data.startup.items.filter((s) => s.id !== item.id);
    render('startup');
    toast(`已将「${item.name}」移出启动项${demoSuffix()}`);
}

/** Called on navigation: the first visit inside the shell scans. */
export function enterStartupView() {
    renderStartupView();
    const st = data.startup;
    if (inShell && !st.scanned && !st.scanning)
        scanStartup();
}

/** In a row: Space switches the item, Delete removes it, Left and Right walk its controls. */
function onRowKey(e, row) {
    const item = itemAt(row.dataset.index);
    if (!item)
        return false;
    const box = row.querySelector('[data-switch]');
    if (e.key === ' ' && e.target === row) {
        if (!box.disabled) {
            box.checked = !box.checked;
            setEnabled(box);
        }
        return true;
    }
    if (e.key === 'Delete') {
        removeItem(item);
        return true;
    }
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
        const stops = [ row, ...row.querySelectorAll('[data-switch], [data-loc], [data-del]') ].filter(
            (el) => !el.disabled);
        const at = stops.indexOf(e.target);
        const next = stops[at + (e.key === 'ArrowRight' ? 1 : -1)];
        next?.focus();
        return true;
    }
    return false;
}

const keys = keyList({
    root : () => document.getElementById('startupRows'),
    rows : '.st-row',
    key : (row) => row.dataset.index,
    onKey : onRowKey,
});

export function initStartup() {
    onRender('startup', renderStartupView);
    provide('enter:startup', enterStartupView);
    const view = $('view-startup');
    view.addEventListener('keydown', keys.onKeydown);
    view.addEventListener('focusin', keys.onFocusin);
    view.addEventListener('click', (e) => {
        if (e.target.closest('#btnStartupScan')) {
            if (!data.startup.scanning)
                scanStartup();
            return;
        }
        const loc = e.target.closest('[data-loc]');
        const del = e.target.closest('[data-del]');
        const item = itemAt(loc ? loc.dataset.loc : del ? del.dataset.del : -1);
        if (item && loc)
            showLocation(item);
        else if (item && del)
            removeItem(item);
    });
    view.addEventListener('change', (e) => {
        if (e.target.dataset.switch !== undefined)
            setEnabled(e.target);
    });
}
