// The quarantine as the page shows it: the records that can still be undone, with "撤销清理" or
// "撤销强制卸载" each, shared by the history dialog and the leftover view; the undo itself and
// emptying the quarantine from the settings.

import {call, demoSuffix, errText} from '../backend/api.js';
import {esc} from '../lib/escape.js';
import {fmtKB, relTime} from '../lib/format.js';

import {confirmDialog, registerAction} from './modal.js';
import {toast} from './toast.js';

/** The last `list_quarantine` answer: records newest first, the retention and the total size. */
export const quarantine = {
    records : [],
    days : 7,
    totalKb : 0,
    loaded : false
};

const listeners = [];

/** Runs `fn` after every change of the records (loaded, undone, purged). */
export function onQuarantineChange(fn) { listeners.push(fn); }

function changed() { listeners.forEach((fn) => fn()); }

/** Reads the quarantine afresh; a failure keeps what was shown. */
export async function loadQuarantine() {
    try {
        const answer = await call('list_quarantine');
        quarantine.records = Array.isArray(answer?.records) ? answer.records : [];
        quarantine.days = Number(answer?.days) || 7;
        quarantine.totalKb = Number(answer?.totalKb) || 0;
        quarantine.loaded = true;
    } catch {
        return;
    }
    changed();
}

export const undoLabel = (record) => (record.kind === 'force' ? '撤销强制卸载' : '撤销清理');

function recordHTML(r) {
    const items = Array.isArray(r.items) ? r.items : [];
    // The relative time without its "卸载": a record says when it was made.
    const when = relTime(r.createdAt).replace(/卸载$/, '');
    const title = r.program || (r.kind === 'force' ? '强制卸载' : '残留清理');
    return `<div class="q-row" data-record="${esc(r.id)}"><div class="q-main"><b>${esc(title)}</b><span>${
               r.kind === 'force' ? '强制卸载' : '清理'} · ${when ? `${when} · ` : ''}${items.length} 项 · ${
               fmtKB(r.sizeKb)}</span></div>` +
           `<button class="btn" type="button" data-act="undoQuarantine" data-id="${esc(r.id)}">${
               undoLabel(r)}</button></div>`;
}

/** The list of records with their undo buttons; empty text when nothing can be undone. */
export function quarantineListHTML() {
    if (!quarantine.records.length)
        return '';
    return `<div class="q-list"><div class="q-head"><b>可撤销的操作</b><span>已移入隔离区的项目，${
        quarantine.days} 天后自动清除</span></div>${quarantine.records.map(recordHTML).join('')}</div>`;
}

/** Puts one record back; toasts what came back and the first refusal. */
export async function undoRecord(id) {
    let answers;
    try {
        answers = await call('restore_quarantine', {id});
    } catch (err) {
        toast(`撤销失败：${errText(err)}`);
        await loadQuarantine();
        return null;
    }
    const list = Array.isArray(answers) ? answers : [];
    const ok = list.filter((a) => a && a.ok).length;
    const failed = list.filter((a) => !a || !a.ok);
    if (failed.length)
        toast(`有 ${failed.length} 项未能撤销：${failed[0]?.error || '未知错误'}`);
    toast(`已撤销 ${ok} 项，已放回原位置${demoSuffix()}`);
    await loadQuarantine();
    return {ok, failed};
}

/** "立即清空隔离区": confirms, then deletes every record for good. */
export async function purgeAll() {
    const yes = await confirmDialog({
        title : '立即清空隔离区',
        message : `将永久删除隔离区中的全部项目（${
            fmtKB(quarantine.totalKb)}）。\n清空后这些清理与强制卸载将无法撤销。`,
        confirmText : '立即清空',
    });
    if (!yes)
        return;
    let answers;
    try {
        answers = await call('purge_quarantine');
    } catch (err) {
        toast(`清空失败：${errText(err)}`);
        return;
    }
    const list = Array.isArray(answers) ? answers : [];
    const failed = list.filter((a) => !a || !a.ok);
    if (failed.length)
        toast(`有 ${failed.length} 项未能删除：${failed[0]?.error || '未知错误'}`);
    toast(`隔离区已清空${demoSuffix()}`);
    await loadQuarantine();
}

/** `after` runs once an undo finished (the views rescan or refresh their lists). */
export function initQuarantine({after = () => {}} = {}) {
    registerAction('undoQuarantine', async (el) => {
        const id = el?.dataset?.id;
        if (!id)
            return;
        el.disabled = true;
        const done = await undoRecord(id);
        if (done)
            after(done);
    });
}
