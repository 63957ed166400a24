// The uninstall history dialog ("查看详情"): the entries of `list_history` with their cleaned state.

import {call, errText} from '../backend/api.js';
import {esc} from '../lib/escape.js';
import {relTime} from '../lib/format.js';

import {dlgHead, registerAction, showModal} from './modal.js';
import {loadQuarantine, quarantineListHTML} from './quarantine.js';
import {toast} from './toast.js';

function entryHTML(h) {
    const when = relTime(h.uninstalledAt);
    const chip = h.leftoverCleaned ? '<span class="chip low">残留已清理</span>'
                                   : '<span class="chip mid">有残留待处理</span>';
    return `<div class="hist-row" role="listitem"><div class="hist-main"><b>${esc(h.name)}</b><span>${
        esc(h.publisher || '—')}${when ? ` · ${when}` : ''}</span></div>${chip}</div>`;
}

let handlers = {close : () => {}, goLeftover : () => {}};

/**
 * Reads the history and shows it; on failure a toast and the dialog shown stays. `onClose` runs
 * for × and "关闭", `onGoLeftover` for "前往残留清理". Answers whether the dialog was shown.
 */
export async function showHistoryDialog({onClose, onGoLeftover}) {
    let list;
    try {
        list = await call('list_history');
    } catch (err) {
        toast(`读取卸载历史失败：${errText(err)}`);
        return false;
    }
    const entries = Array.isArray(list) ? list : [];
    await loadQuarantine();
    handlers = {close : onClose, goLeftover : onGoLeftover};
    const body =
        entries.length
            // The list scrolls: the keyboard reaches it to scroll it.
            ? `<div class="hist-list" role="list" aria-label="卸载历史" tabindex="0">${
                  entries.map(entryHTML).join('')}</div>`
            : '<div class="empty-note"><b>暂无卸载记录</b><span>通过本工具卸载程序后，记录会保存在这里</span></div>';
    showModal(
        dlgHead({
            tile : '<span class="dlg-tile s17 t-ok">✓</span>',
            title : '卸载历史',
            sub : `最近 ${entries.length} 条记录（最多保留 200 条）`,
            closeAct : 'historyClose',
        }) +
        `<div class="dlg-body">${body}<div id="histQuarantine">${quarantineListHTML()}</div></div>` +
        '<div class="dlg-foot"><button class="btn" type="button" data-act="historyClose">关闭</button>' +
        '<button class="btn primary" type="button" data-act="goLeftoverFromHistory">前往残留清理</button></div>');
    return true;
}

export function initHistoryDialog() {
    registerAction('historyClose', () => handlers.close());
    registerAction('goLeftoverFromHistory', () => handlers.goLeftover());
}
