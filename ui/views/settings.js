// The settings view: its cards, saving on every change, autostart, the update source with its help
// and test, the ignore-list editor, the diagnostics export, clearing the history; and the update
// check of the sidebar.

import {call, demoSuffix, errText} from '../backend/api.js';
import {$} from '../components/dom.js';
import {confirmDialog, dlgHead, hideModal, registerAction, showModal} from '../components/modal.js';
import {loadQuarantine, onQuarantineChange, purgeAll, quarantine} from '../components/quarantine.js';
import {chooseTheme} from '../components/theme.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {fmtKB} from '../lib/format.js';
import {DEFAULT_UPDATE_ENDPOINT, isHttpUrl, overDefaults, parseIgnoreList} from '../lib/settings.js';
import {APP_VERSION} from '../lib/summary.js';
import {THEME_CHOICES, themeChoice} from '../lib/theme.js';
import {onRender, perform, provide, render} from '../render.js';
import {data, state} from '../state.js';

let autostart = false;

let rowSerial = 0;

/** One setting; its bold label names the row's first field, switch or selection for readers. */
function row(label, explain, control) {
    const id = `setLabel${rowSerial++}`;
    const named = control.replace(/<(input|select|div role="group") /, `<$1 aria-labelledby="${id}" `);
    return `<div class="set-row"><div class="set-text"><b id="${id}">${label}</b><span>${
               explain}</span></div>` +
           `<div class="set-ctl">${named}</div></div>`;
}

const settingSwitch = (key) =>
    `<input type="checkbox" class="switch" data-setting="${key}"${data.settings[key] ? ' checked' : ''}>`;

/** The theme's three segments, the chosen one pressed. */
function themeSegments() {
    const chosen = themeChoice(data.settings.theme);
    return '<div role="group" class="segs" id="setTheme">' +
           THEME_CHOICES
               .map(([ value, label ]) => `<button type="button" class="seg${
                        value === chosen ? ' on' : ''}" data-theme-choice="${value}" aria-pressed="${
                        value === chosen}">${label}</button>`)
               .join('') +
           '</div>';
}

const QUARANTINE_DAYS = [ 1, 3, 7, 14, 30 ];

const AUTO_SCAN = [ [ 'weekly', '每周一次' ], [ 'monthly', '每月一次' ], [ 'off', '关闭' ] ];

const purgeButtonText = () => `立即清空隔离区（${fmtKB(quarantine.totalKb)}）`;

const card = (title, rows) => `<div class="card set-card"><h2>${title}</h2>${rows.join('')}</div>`;

const ignoreButtonText = () =>
    `管理（${Array.isArray(data.settings.ignoreList) ? data.settings.ignoreList.length : 0} 项）`;

export function renderSettingsView() {
    rowSerial = 0;
    const endpoint = String(data.settings.updateEndpoint ?? '');
    $('view-settings').innerHTML =
        '<div class="vhead"><div><h1>设置</h1><p>卸载与清理的行为偏好。设置保存在本机；标注「即将支持」的项目暂未生效。</p></div></div>' +
        card(
            '通用',
            [
                row('开机自动启动', '登录 Windows 后自动启动澄岚（当前用户，无需管理员权限）',
                    `<input type="checkbox" class="switch" id="setAutostart"${autostart ? ' checked' : ''}>`),
                row('关闭窗口时最小化到托盘', '关闭主窗口后继续驻留系统托盘',
                    settingSwitch('minimizeToTray')),
                row('界面主题', '跟随系统时会随 Windows 深浅色设置切换', themeSegments()),
            ]) +
        card('卸载行为',
             [
                 row('卸载后自动扫描残留', '卸载完成后立即检查残留文件与注册表项（推荐开启）',
                     settingSwitch('autoScanLeftover')),
                 row('卸载前创建系统还原点', '清理注册表或执行强制卸载前，创建一个还原点以防万一',
                     settingSwitch('createRestorePoint')),
                 row('卸载前结束关联进程', '自动结束占用安装目录的进程，避免文件被占用导致卸载失败',
                     settingSwitch('killBeforeUninstall')),
                 row('强制卸载需要二次确认', '强制卸载前需勾选风险确认，避免误操作',
                     settingSwitch('forceConfirm')),
             ]) +
        card('残留清理',
             [
                 row('定期自动扫描', '在后台按计划扫描残留，发现后仅在托盘提示，不自动删除',
                     `<select class="select" id="setAutoScan">${
                         AUTO_SCAN
                             .map(([ value, text ]) => `<option value="${value}"${
                                      data.settings.autoScan === value ? ' selected' : ''}>${text}</option>`)
                             .join('')}</select>`),
                 row('忽略列表', '被加入忽略列表的文件夹 / 注册表项不会再被扫描出来',
                     `<button class="btn" type="button" id="btnIgnore">${ignoreButtonText()}</button>`),
                 row('清理前移入隔离区（可撤销）',
                     '清理残留与强制卸载时先把文件和注册表项移入隔离区，可在卸载历史中一键撤销',
                     settingSwitch('quarantineBeforeClean')),
                 row('隔离区保留时间', '超过保留时间的项目会在启动时与每次清理后永久删除',
                     `<select class="select" id="setQuarantineDays">${
                         QUARANTINE_DAYS
                             .map((d) => `<option value="${d}"${
                                      Number(data.settings.quarantineDays) === d ? ' selected'
                                                                                 : ''}>${d} 天</option>`)
                             .join('')}</select>`),
                 row('立即清空隔离区', '永久删除隔离区中的全部项目，之后将无法撤销',
                     `<button class="btn danger-outline" type="button" id="btnPurgeQuarantine">${
                         purgeButtonText()}</button>`),
             ]) +
        card(
            '数据与日志',
            [
                row('保存卸载历史', '记录卸载时间、释放空间与清理结果，便于回溯',
                    settingSwitch('saveHistory')),
                row('更新源地址',
                    `在线更新检查的 JSON 清单地址，默认 <code class="mono">${
                        esc(DEFAULT_UPDATE_ENDPOINT)}</code>；留空表示不启用`,
                    `<input type="text" class="field mono" id="setUpdateEndpoint" spellcheck="false" placeholder="${
                        esc(DEFAULT_UPDATE_ENDPOINT)}" value="${esc(endpoint)}">` +
                        '<div class="set-btns"><button class="btn" type="button" id="btnUpdateDefault">填入默认</button>' +
                        '<button class="btn" type="button" id="btnUpdateHelp">配置说明</button>' +
                        '<button class="btn" type="button" id="btnUpdateTest">测试连接</button></div>'),
                row('导出诊断信息', '把设置、卸载历史与已安装程序清单导出到临时目录（纯本地生成，不联网）',
                    '<button class="btn" type="button" id="btnExport">导出诊断</button>'),
                row('清空卸载历史', '删除本机保存的全部卸载与清理记录',
                    '<button class="btn danger-outline" type="button" id="btnClearHis">清空历史</button>'),
            ]) +
        `<p class="about">澄岚 PimbelClean <b>v${APP_VERSION}</b> · 单文件绿色版 · 免安装即用</p>`;
}

/** `get_settings` laid over the defaults and the autostart state; failures keep defaults and off. */
export async function loadSettings() {
    try {
        data.settings = overDefaults(await call('get_settings'));
    } catch {
        data.settings = overDefaults(null);
    }
    try {
        autostart = Boolean(await call('get_autostart'));
    } catch {
        autostart = false;
    }
    render('settings');
    return data.settings;
}

async function saveSettings() { await call('save_settings', {settings : data.settings}); }

/** Saves the copy; toasts `done` or `failPrefix` with the error. Answers whether it was saved. */
async function saveWithToasts(done, failPrefix) {
    try {
        await saveSettings();
    } catch (err) {
        toast(`${failPrefix}${errText(err)}`);
        return false;
    }
    toast(`${done}${demoSuffix()}`);
    return true;
}

async function onSettingSwitch(box) {
    data.settings[box.dataset.setting] = box.checked;
    await saveWithToasts('设置已保存', '设置保存失败：');
}

async function onAutostart(box) {
    const enabled = box.checked;
    box.disabled = true;
    try {
        await call('set_autostart', {enabled});
        autostart = enabled;
        toast(enabled ? '已开启开机自动启动' : '已关闭开机自动启动');
    } catch (err) {
        box.checked = !enabled;
        toast(`设置失败：${errText(err)}`);
    }
    box.disabled = false;
}

async function onEndpointChange(field) {
    const url = field.value.trim();
    if (url && !isHttpUrl(url)) {
        toast('更新源地址必须以 http:// 或 https:// 开头');
        field.value = String(data.settings.updateEndpoint ?? '');
        return;
    }
    field.value = url;
    data.settings.updateEndpoint = url;
    await saveWithToasts('更新源地址已保存', '保存失败：');
}

async function fillDefault() {
    const field = $('setUpdateEndpoint');
    if (field)
        field.value = DEFAULT_UPDATE_ENDPOINT;
    data.settings.updateEndpoint = DEFAULT_UPDATE_ENDPOINT;
    await saveWithToasts('已填入默认更新源', '保存失败：');
}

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

const EXAMPLE_MANIFEST = `{
  "version": "2.1.0",
  "url": "https://example.com/downloads/PimbelClean-2.1.0.exe",
  "notes": "本次更新内容……"
}`;

/** Copies `text`; the hidden text area and the copy command stand in when the clipboard refuses. */
async function copyText(text) {
    try {
        await navigator.clipboard.writeText(text);
        return;
    } catch {
        // falls through to the older way
    }
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.className = 'offscreen';
    document.body.append(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    if (!copied)
        throw new Error('复制失败');
}

function showUpdateHelp() {
    showModal(
        dlgHead({
            tile : '<span class="dlg-tile t-ask s17">?</span>',
            title : '怎么配置更新源',
            sub : '一个公开可访问的 JSON 文件，程序只读取版本号和下载地址',
            closeAct : 'closeUpdateHelp',
        }) +
        '<div class="dlg-body help"><ol class="help-steps">' +
        '<li><b>准备 latest.json</b><span>内容如下；version 必须大于当前版本，才会提示更新。</span>' +
        `<pre class="mono help-code">${esc(EXAMPLE_MANIFEST)}</pre>` +
        '<button class="btn" type="button" data-act="copyManifest">复制示例</button></li>' +
        '<li><b>发布到任意公开的静态地址</b><span>官方下载站（即默认地址 <code class="mono">' +
        `${esc(DEFAULT_UPDATE_ENDPOINT)}</code>）、自己的网站或对象存储、静态页面托管服务，` +
        '测试时也可以用本机的预览服务器。</span></li>' +
        '<li><b>填写地址</b><span>把地址填入「更新源地址」，点击「测试连接」；想恢复默认时点击「填入默认」。</span></li></ol>' +
        '<div class="info-box">这里填写的是 JSON 清单的地址，不是安装包的地址；清单中的 url 指向安装包或下载页。' +
        '当前版本只提示新版本并打开下载页，不会自动下载或安装。</div></div>' +
        '<div class="dlg-foot"><button class="btn" type="button" data-act="closeUpdateHelp">关闭</button></div>');
}

function showIgnoreEditor() {
    const list = Array.isArray(data.settings.ignoreList) ? data.settings.ignoreList : [];
    showModal(
        dlgHead({
            tile : '<span class="dlg-tile t-ask s17">⊘</span>',
            title : '忽略列表',
            sub : '每行一个文件夹 / 注册表键，命中后不再扫描出来'
        }) +
        '<div class="dlg-body"><p class="help-text">支持 Windows 路径（如 <code class="mono">D:\\Pimbel</code>）与注册表键（如 ' +
        '<code class="mono">HKEY_CURRENT_USER\\Software\\Vendor</code>）；前缀匹配，子目录 / 子键同样生效。删除某行即可恢复扫描。</p>' +
        '<textarea id="ignoreText" class="ignore-text mono" spellcheck="false" ' +
        `placeholder="D:\\Example\\Folder&#10;HKEY_CURRENT_USER\\Software\\Example">${
            esc(list.join('\n'))}</textarea></div>` +
        '<div class="dlg-foot"><button class="btn" type="button" data-act="closeModal">取消</button>' +
        '<button class="btn primary" type="button" data-act="saveIgnore">保存</button></div>');
}

async function saveIgnoreList() {
    const area = $('ignoreText');
    if (!area)
        return;
    const list = parseIgnoreList(area.value);
    data.settings.ignoreList = list;
    try {
        await saveSettings();
    } catch (err) {
        toast(`保存失败：${errText(err)}`);
        return;
    }
    hideModal();
    data.leftover.scanned = false;
    render('ignoreList');
    toast(`忽略列表已保存（${list.length} 项）${demoSuffix()}`);
    if (state.view === 'leftover')
        perform('rescan:leftover');
}

async function exportDiagnostics() {
    let path;
    try {
        path = await call('export_diagnostics');
    } catch (err) {
        toast(`导出失败：${errText(err)}`);
        return;
    }
    toast('诊断信息已导出到临时目录');
    if (typeof path === 'string' && path)
        call('reveal_in_explorer', {path}).catch(() => {});
}

async function clearHistory() {
    const yes = await confirmDialog({
        title : '清空卸载历史',
        message :
            '将删除本机保存的全部卸载与清理记录（history.json）。\n不会影响已安装程序，也不会删除任何文件；清空后无法恢复。',
        confirmText : '清空历史',
    });
    if (!yes)
        return;
    try {
        await call('clear_history');
    } catch (err) {
        toast(`清空失败：${errText(err)}`);
        return;
    }
    const lo = data.leftover;
    lo.groups = lo.groups.filter((g) => g.kind !== 'history');
    state.loChecked.clear();
    lo.scanned = false;
    render([ 'leftovers', 'checks' ]);
    toast('卸载历史已清空');
}

async function onThemeChoice(choice) {
    if (choice === themeChoice(data.settings.theme))
        return;
    chooseTheme(choice);
    for (const seg of document.querySelectorAll('#setTheme .seg')) {
        const on = seg.dataset.themeChoice === choice;
        seg.classList.toggle('on', on);
        seg.setAttribute('aria-pressed', String(on));
    }
    await saveWithToasts('设置已保存', '设置保存失败：');
}

function onClick(e) {
    const choice = e.target.closest('[data-theme-choice]')?.dataset.themeChoice;
    if (choice) {
        onThemeChoice(choice);
        return;
    }
    const id = e.target.closest('button')?.id;
    const acts = {
        btnIgnore : showIgnoreEditor,
        btnUpdateDefault : fillDefault,
        btnUpdateHelp : showUpdateHelp,
        btnUpdateTest : () => checkUpdate({test : true}),
        btnExport : exportDiagnostics,
        btnClearHis : clearHistory,
        btnPurgeQuarantine : purgeAll,
    };
    if (id && acts[id])
        acts[id]();
}

function onChange(e) {
    const el = e.target;
    if (el.dataset.setting)
        onSettingSwitch(el);
    else if (el.id === 'setAutostart')
        onAutostart(el);
    else if (el.id === 'setUpdateEndpoint')
        onEndpointChange(el);
    else if (el.id === 'setQuarantineDays')
        onQuarantineDays(el);
    else if (el.id === 'setAutoScan')
        onAutoScan(el);
}

async function onAutoScan(select) {
    data.settings.autoScan = AUTO_SCAN.some(([ value ]) => value === select.value) ? select.value : 'off';
    await saveWithToasts('设置已保存', '设置保存失败：');
}

async function onQuarantineDays(select) {
    data.settings.quarantineDays = Number(select.value) || 7;
    await saveWithToasts(`隔离区保留时间已设为 ${data.settings.quarantineDays} 天`, '设置保存失败：');
}

export function initSettings() {
    renderSettingsView();
    onRender('settings', renderSettingsView);
    onRender('ignoreList', () => {
        const b = $('btnIgnore');
        if (b)
            b.textContent = ignoreButtonText();
    });
    provide('enter:settings', () => {
        renderSettingsView();
        loadQuarantine();
    });
    onQuarantineChange(() => {
        const b = $('btnPurgeQuarantine');
        if (b)
            b.textContent = purgeButtonText();
    });
    registerAction('saveIgnore', saveIgnoreList);
    // Reading the help cancels nothing: no "已取消操作".
    registerAction('closeUpdateHelp', () => hideModal());
    registerAction('copyManifest', async () => {
        try {
            await copyText(EXAMPLE_MANIFEST);
            toast('示例已复制');
        } catch (err) {
            toast(errText(err));
        }
    });
    const view = $('view-settings');
    view.addEventListener('click', onClick);
    view.addEventListener('change', onChange);
    view.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' && e.target.id === 'setUpdateEndpoint')
            e.target.blur(); // leaving the field fires its change
    });
    $('btnUpdate').addEventListener('click', () => checkUpdate());
}
