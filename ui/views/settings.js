// Settings: loading the page's copy and the update check of the sidebar. The settings view's
// switches and dialogs are not built yet; the section shows a notice in their place.

import {call, errText} from '../backend/api.js';
import {$} from '../components/dom.js';
import {confirmDialog} from '../components/modal.js';
import {toast} from '../components/toast.js';
import {isHttpUrl, overDefaults} from '../lib/settings.js';
import {APP_VERSION} from '../lib/summary.js';
import {provide} from '../render.js';
import {data} from '../state.js';

export function enterSettingsView() {
    $('view-settings').innerHTML =
        '<div class="vhead"><div><h1>设置</h1><p>卸载与清理的行为偏好。设置保存在本机；标注「即将支持」的项目暂未生效。</p></div></div>' +
        '<div class="card notice">设置项的查看与修改将在后续版本中提供。</div>' +
        `<p class="about">澄岚 PimbelClean <b>v${APP_VERSION}</b> · 单文件绿色版 · 免安装即用</p>`;
}

/** `get_settings` laid over the defaults; a failure keeps the defaults without a word. */
export async function loadSettings() {
    try {
        data.settings = overDefaults(await call('get_settings'));
    } catch {
        data.settings = overDefaults(null);
    }
    return data.settings;
}

async function saveSettings() { await call('save_settings', {settings : data.settings}); }

/** "检查更新" in the sidebar; `test` gives the connection-test wording. */
export async function checkUpdate({test = false} = {}) {
    const field = $('setUpdateEndpoint');
    const url = String(field ? field.value : (data.settings.updateEndpoint ?? '')).trim();
    if (!url) {
        toast('尚未配置更新源地址（设置 → 数据与日志）');
        return;
    }
    if (!isHttpUrl(url)) {
        toast('更新源地址必须以 http:// 或 https:// 开头');
        return;
    }
    if (url !== data.settings.updateEndpoint) {
        data.settings.updateEndpoint = url;
        try {
            await saveSettings();
        } catch (err) {
            toast(`保存更新源失败：${errText(err)}`);
            return;
        }
    }
    toast('正在检查更新…');
    let r;
    try {
        r = await call('check_update');
    } catch (err) {
        toast(errText(err));
        return;
    }
    if (!r) {
        toast('检查更新失败');
        return;
    }
    if (!r.hasUpdate) {
        toast(test ? `连接正常：当前 v${r.current}，更新源 v${r.latest}` : `当前已是最新版本 v${r.current}`);
        return;
    }
    const ok = await confirmDialog({
        title : `发现新版本 v${r.latest}`,
        message : `${r.notes ? `${r.notes}\n` : ''}当前版本 v${r.current}，是否打开下载页面？`,
        confirmText : '打开下载页',
        danger : false,
    });
    if (!ok || !r.url)
        return;
    try {
        await call('open_url', {url : r.url});
    } catch (err) {
        toast(errText(err));
    }
}

export function initSettings() {
    provide('enter:settings', enterSettingsView);
    $('btnUpdate').addEventListener('click', () => checkUpdate());
}
