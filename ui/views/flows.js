// Entry point of the uninstall flows (standard, forced, batch). This build only names the chosen
// programs and runs nothing: the flow dialogs and their commands are not wired in yet.

import {iconHTML} from '../components/icons.js';
import {dlgHead, showModal} from '../components/modal.js';
import {esc} from '../lib/escape.js';
import {fmtMB} from '../lib/format.js';
import {sumMB} from '../lib/summary.js';
import {provide} from '../render.js';
import {state} from '../state.js';

/** Opens the flow for `jobs` (program entries, in order); `force` only ever with one job. */
function openUninstallFlow(jobs, {force = false} = {}) {
    if (!jobs.length)
        return;
    state.modal = {jobs, force, timers : []};
    const one = jobs.length === 1;
    const head = one ? dlgHead({
        tile : iconHTML(jobs[0], 46),
        title : `${force ? '强制卸载' : '卸载'} ${jobs[0].name}`,
        sub : `${jobs[0].pub} · v${jobs[0].ver} · ${fmtMB(jobs[0].size)}`,
    })
                     : dlgHead({
                           tile : `<span class="dlg-tile s46 t-count">${jobs.length}</span>`,
                           title : `批量卸载 ${jobs.length} 个程序`,
                           sub : `合计占用 ${fmtMB(sumMB(jobs))}，将按顺序依次卸载`,
                       });
    const names = one ? ''
                      : `<div class="job-chips">${
                            jobs.map((j) => `<span class="chip mid">${esc(j.name)}</span>`).join('')}</div>`;
    showModal(
        head +
            `<div class="dlg-body"><div class="info-box">卸载流程尚未接入当前版本，本次不会执行任何卸载操作。</div>${
                names}</div>` +
            '<div class="dlg-foot"><button class="btn" type="button" data-act="closeModal">关闭</button></div>',
    );
}

export function initFlows() { provide('uninstall', openUninstallFlow); }
