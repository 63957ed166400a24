// The startup view: its scan and counters. The item table is not built yet; the section shows
// the header, the counters and a notice in its place.

import {call, errText, inShell} from '../backend/api.js';
import {$, scanButtonHTML} from '../components/dom.js';
import {toast} from '../components/toast.js';
import {onRender, provide, render} from '../render.js';
import {data} from '../state.js';

export function renderStartupView() {
    const st = data.startup;
    const on = st.items.filter((s) => s.enabled).length;
    const high = st.items.filter((s) => s.impact === 'high').length;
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
        '<div class="card notice">启动项列表的查看与管理将在后续版本中提供。</div>';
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

/** Called on navigation: the first visit inside the shell scans. */
export function enterStartupView() {
    renderStartupView();
    const st = data.startup;
    if (inShell && !st.scanned && !st.scanning)
        scanStartup();
}

export function initStartup() {
    onRender('startup', renderStartupView);
    provide('enter:startup', enterStartupView);
    $('view-startup').addEventListener('click', (e) => {
        if (e.target.closest('#btnStartupScan') && !data.startup.scanning)
            scanStartup();
    });
}
