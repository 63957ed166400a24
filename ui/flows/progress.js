// The progress dialog shared by the standard and forced runs (step bar, `realTitle`, `mSub`,
// `mStat`, the log pane `plog`), its failure end, and whether a flow's dialog is still the one shown.

import {iconHTML} from '../components/icons.js';
import {appendLog} from '../components/log-pane.js';
import {dlgHead, focusDialog, showModal} from '../components/modal.js';
import {stepBarHTML} from '../components/steps.js';
import {esc} from '../lib/escape.js';
import {state} from '../state.js';

/** A flow runs in the foreground while its state is the page's `modal`; otherwise in the background. */
export const alive = (flow) => state.modal === flow;

/** Looks an element up inside the flow's current dialog (never another flow's). */
export const part = (flow, id) => flow.node?.querySelector(`#${id}`) ?? null;

export function setText(flow, id, text) {
    const el = part(flow, id);
    if (el)
        el.textContent = text;
}

export function log(flow, parts, tone = '') { appendLog(part(flow, 'plog'), parts, tone); }

/** Shows the progress dialog; `percent` gives a percentage bar (demo), else it is indeterminate. */
export function showProgress(flow, {title, sub, stat, hint, percent = false}) {
    flow.node = showModal(
        stepBarHTML(1) +
        dlgHead({tile : iconHTML(flow.jobs[0], 40), title, sub, titleId : 'realTitle', subId : 'mSub'}) +
        `<div class="dlg-body"><div class="pbar${percent ? '' : ' busy'}"><span id="mBar"></span></div>` +
        `<div class="mstat" id="mStat">${
            esc(stat)}</div><div class="plog" id="plog" role="log" aria-label="卸载日志" tabindex="0"></div></div>` +
        `<div class="dlg-foot"><span class="foot-hint" id="mHint">${esc(hint)}</span>` +
        '<button class="btn" type="button" data-act="closeModal" data-autofocus>后台运行</button></div>');
}

/** Percentage of the demo bar. */
export function setPercent(flow, pct) {
    const bar = part(flow, 'mBar');
    if (bar)
        bar.style.width = `${Math.min(100, pct).toFixed(1)}%`;
}

/** The failure end: the error in a warning box, "卸载未能完成", and the elevation offer. */
export function showFailureEnd(flow, error) {
    const body = flow.node?.querySelector('.dlg-body');
    if (!body)
        return;
    const box = document.createElement('div');
    box.className = 'warn-box';
    box.textContent = error;
    body.append(box);
    setText(flow, 'mStat', '卸载未能完成');
    part(flow, 'mBar')?.parentElement.classList.remove('busy');
    flow.node.querySelector('.dlg-foot').innerHTML =
        '<button class="btn" type="button" data-act="closeModal" data-autofocus>关闭</button>' +
        '<button class="btn primary" type="button" data-act="restartElevated">以管理员身份重启</button>';
    // The button that held focus ("后台运行") is gone; the new foot takes it.
    if (alive(flow))
        focusDialog();
}
