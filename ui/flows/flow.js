// Entry of the uninstall flows (standard, batch, forced): the confirmation step and the page-wide
// actions the flow's buttons reach. One flow at a time owns the dialog; its state is `state.modal`.

import {call, errText} from '../backend/api.js';
import {iconHTML} from '../components/icons.js';
import {dlgHead, registerAction, showModal} from '../components/modal.js';
import {stepBarHTML} from '../components/steps.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {afterLine, jobChips, standardInfo} from '../lib/flow-texts.js';
import {fmtMB} from '../lib/format.js';
import {isStoreApp, STORE_NO_FORCE, uninstallBlockReason} from '../lib/programs.js';
import {wizardJobs} from '../lib/quiet.js';
import {sumMB} from '../lib/summary.js';
import {provide} from '../render.js';
import {data, state} from '../state.js';

import {demoForceHooks, forceBodyHTML, runPreview, startForce} from './force.js';
import {cleanTicked, demoHooks, nothingFoundDone, skipCleaning} from './leftover-step.js';
import {finishClose, showHistory} from './result.js';
import {standardRun} from './run.js';

/** A flow's state, from its confirmation on. */
export function newFlow(jobs, force, quiet) {
    return {
        jobs,
        force,
        quiet,
        timers : [],
        forceBlocked : '',
        forceOpts : null,
        results : [],
        forceFreedKb : 0,
        elapsedMs : 0,
        scanItems : [],
        scanChecked : new Set(),
        removedIds : null,
        cleanedFlag : false,
        phase : 'confirm', // confirm → run → scan → pick → confirmClean → cleaning → result → history
        node : null,
    };
}

/** A quiet run's note, naming the programs that have no way to run without their wizard. */
function quietNoteHTML(jobs) {
    const wizards = wizardJobs(jobs);
    const list = wizards.length
                     ? `<div class="warn-box" id="quietWizards">以下程序没有静默卸载方式，仍会弹出卸载向导：${
                           wizards.map((j) => `<span class="chip mid">${esc(j.name)}</span>`).join('')}</div>`
                     : '';
    return `<div class="info-box" id="quietNote">静默卸载：卸载程序在后台运行，不显示卸载向导，需要重启时不会自动重启。</div>${
        list}`;
}

function standardBodyHTML(jobs, quiet) {
    const batch = jobs.length > 1;
    let chips = '';
    if (batch) {
        const {names, more} = jobChips(jobs);
        chips =
            `<div class="job-chips">${names.map((n) => `<span class="chip mid">${esc(n)}</span>`).join('')}${
                more ? `<span class="chip mid">+${more}</span>` : ''}</div>`;
    }
    return `<div class="info-box">${standardInfo(batch)}</div>${chips}${
        quiet ? quietNoteHTML(jobs) : ''}<p class="after-line">${afterLine(data.settings)}</p>`;
}

/**
 * Opens the flow for `jobs` (program entries, in order); `force` only ever with one job, `quiet`
 * (unattended uninstallers) never with `force`.
 */
function openUninstallFlow(jobs, {force = false, quiet = false} = {}) {
    if (force && jobs.some(isStoreApp)) {
        toast(STORE_NO_FORCE);
        return;
    }
    // Packaged apps Windows will not remove are left out, with the reason.
    const blocked = jobs.filter((j) => uninstallBlockReason(j));
    if (blocked.length) {
        toast(`「${blocked.map((j) => j.name).join('、')}」无法卸载：${uninstallBlockReason(blocked[0])}`);
        jobs = jobs.filter((j) => !uninstallBlockReason(j));
    }
    if (!jobs.length)
        return;
    const forced = force && jobs.length === 1;
    const flow = newFlow(jobs.slice(), forced, quiet && !forced);
    const one = jobs.length === 1;
    const head = one ? dlgHead({
        tile : iconHTML(jobs[0], 46),
        title : `${flow.force ? '强制卸载' : '卸载'} ${jobs[0].name}`,
        sub : `${jobs[0].pub} · v${jobs[0].ver} · ${fmtMB(jobs[0].size)}`,
    })
                     : dlgHead({
                           tile : `<span class="dlg-tile s46 t-count">${jobs.length}</span>`,
                           title : `批量卸载 ${jobs.length} 个程序`,
                           sub : `合计占用 ${fmtMB(sumMB(jobs))}，将按顺序依次卸载`,
                       });
    const go =
        flow.force
            ? '<button class="btn danger" type="button" id="btnForceGo" data-act="startForceUninstall" disabled>确认强制卸载</button>'
            : '<button class="btn danger" type="button" data-act="startProgress">开始卸载</button>';
    flow.node = showModal(
        stepBarHTML(0) + head +
        `<div class="dlg-body">${flow.force ? forceBodyHTML() : standardBodyHTML(jobs, flow.quiet)}</div>` +
        `<div class="dlg-foot"><button class="btn" type="button" data-act="closeModal">取消</button>${
            go}</div>`);
    state.modal = flow;
    if (flow.force)
        runPreview(flow);
}

/** Runs `fn` with the flow now shown, if any. */
const withFlow = (fn) => () => {
    if (state.modal)
        fn(state.modal);
};

export function initFlows() {
    provide('uninstall', openUninstallFlow);
    registerAction('startProgress', withFlow((flow) => {
                       // A second click of the go button finds the flow already running.
                       if (flow.phase !== 'confirm' || flow.force)
                           return;
                       flow.phase = 'run';
                       standardRun(flow);
                   }));
    registerAction('startForceUninstall', withFlow(startForce));
    registerAction('restartElevated', async () => {
        try {
            await call('restart_as_admin');
        } catch (err) {
            toast(errText(err));
        }
    });
    registerAction('startRealDone', withFlow(nothingFoundDone));
    registerAction('skipClean', withFlow(skipCleaning));
    registerAction('doRealClean', withFlow(cleanTicked));
    registerAction('showHistory', withFlow(showHistory));
    registerAction('finishClose', finishClose);
}

/** Hooks of the demo simulation, for the page's debugging handle. */
export const demoFlowHooks = {
    get scan() { return demoHooks.scan;},
    set scan(fn) { demoHooks.scan = fn;},
    get preview() { return demoForceHooks.preview;},
    set preview(fn) { demoForceHooks.preview = fn;},
    get forceResult() { return demoForceHooks.result;},
    set forceResult(fn) { demoForceHooks.result = fn;},
};
