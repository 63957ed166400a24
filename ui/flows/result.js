// The end of a flow: the result dialog, `finishClose` (the list drops what was removed) and the
// history dialog reached from the result.

import {demoSuffix} from '../backend/api.js';
import {showHistoryDialog} from '../components/history-dialog.js';
import {dlgHead, hideModal, showModal} from '../components/modal.js';
import {stepBarHTML} from '../components/steps.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {quarantineNote, resultTexts} from '../lib/flow-texts.js';
import {viewEntries} from '../lib/programs.js';
import {perform, render} from '../render.js';
import {data, setPrograms, state} from '../state.js';

import {alive} from './progress.js';

/** Shows the result; `cleaned` with the count and KB of the cleaning (0 when nothing was found). */
export function showResult(flow, {cleaned, cleanCount = 0, cleanKb = 0, quarantined = false}) {
    if (!alive(flow))
        return;
    flow.phase = 'result';
    flow.removedIds = flow.results.filter((r) => r.ok).map((r) => r.job.id);
    flow.cleanedFlag = cleaned;
    const t = resultTexts(flow, {cleaned, cleanCount, cleanKb});
    const figures =
        t.figures.map(([ v, k ]) => `<div class="fig"><b>${esc(v)}</b><span>${esc(k)}</span></div>`).join('');
    const warning = t.warning ? `<div class="warn-box pre">${esc(t.warning)}</div>` : '';
    // What went into the quarantine is freed only when it is emptied: the figures say so.
    const moved = quarantined || flow.quarantined
                      ? `<p class="result-note" id="resQuarantine">${
                            esc(quarantineNote(data.settings.quarantineDays))}，可在「卸载历史」中撤销</p>`
                      : '';
    flow.node = showModal(
        stepBarHTML(cleaned ? 3 : 2, {skipped : !cleaned}) +
        dlgHead({tile : '<span class="dlg-tile s46 t-ok">✓</span>', title : t.title}) +
        `<div class="dlg-body"><p class="result-text">${esc(t.text)}</p><div class="figs">${figures}</div>${
            moved}${warning}</div>` +
        '<div class="dlg-foot"><button class="btn" type="button" data-act="showHistory">查看详情</button>' +
        '<button class="btn primary" type="button" data-act="finishClose">完成</button></div>');
}

/** Drops the removed programs from the list and the ticks, closes the dialog and says what was done. */
export function finishClose() {
    const flow = state.modal;
    if (!flow)
        return;
    const ids = new Set(flow.removedIds ?? flow.jobs.map((j) => j.id));
    setPrograms(data.programs.filter((e) => !ids.has(e.id)));
    for (const id of ids)
        state.checked.delete(id);
    if (ids.has(state.sel))
        state.sel = viewEntries(data.programs, state)[0]?.id ?? null;
    hideModal();
    render([ 'programs', 'checks' ]);
    const names = flow.jobs.map((j) => j.name).join('、');
    toast(flow.cleanedFlag ? `已卸载「${names}」并清理残留${demoSuffix()}`
                           : `已卸载「${names}」${demoSuffix()}`);
}

export async function showHistory() {
    const flow = state.modal;
    if (!flow || flow.phase !== 'result')
        return;
    flow.phase = 'history';
    const shown = await showHistoryDialog({
        onClose : finishClose,
        onGoLeftover : () => {
            finishClose();
            perform('navigate', 'leftover');
        },
    });
    if (!shown && alive(flow))
        flow.phase = 'result';
}
