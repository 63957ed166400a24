// The forced flow: the confirmation body with its preview (`fpBox`, `fpOpts`, `btnForceGo`) and the
// forced run (restore point, `force_uninstall`, its log lines).

import {call, errText, inShell} from '../backend/api.js';
import {demoForcePreview, demoForceResult} from '../backend/demo-flows.js';
import {hideModal, showModal} from '../components/modal.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {
    forceGoEnabled,
    forceLogLines,
    PERMANENT_HEAD,
    previewFacts,
    quarantineNote,
    sharedWarning
} from '../lib/flow-texts.js';
import {data} from '../state.js';

import {alive, log, part, setText, showProgress} from './progress.js';
import {endRun, failJob, recordJob, simulate} from './run.js';

/** Hooks of the demo preview; the page's debugging handle lets tests choose what it answers. */
export const demoForceHooks = {
    preview : demoForcePreview,
    result : demoForceResult,
};

const DEMO_PREVIEW_MS = 400;

/** The body of the forced confirmation, before the preview answered. */
export function forceBodyHTML() {
    const box = (id, text, on = true) => `<label class="opt"><input type="checkbox" id="${id}"${
        on ? ' checked' : ''}><span>${text}</span></label>`;
    const ack =
        data.settings.forceConfirm ? box('fpAck', '<b>我已了解上述风险</b>，确认强制卸载该程序', false) : '';
    return '<div class="warn-box">强制卸载将跳过官方卸载程序，直接结束进程并删除安装目录与注册表项。<b>此操作不可恢复</b>，建议仅在官方卸载程序损坏或无法运行时使用。</div>' +
           '<div class="fp-box" id="fpBox"><span class="spin" aria-hidden="true"></span>正在检查可删除范围…</div>' +
           `<div class="fp-opts" id="fpOpts" hidden>${box('fpKill', '结束占用安装目录的进程')}${
               box('fpDir', '删除安装目录')}${box('fpReg', '删除注册表卸载项')}${ack}</div>`;
}

const ticked = (flow, id) => {
    const b = part(flow, id);
    return b ? b.checked : true;
};

function syncGo(flow) {
    const go = part(flow, 'btnForceGo');
    if (!go)
        return;
    go.disabled = !forceGoEnabled({
        blocked : flow.forceBlocked,
        kill : ticked(flow, 'fpKill'),
        dir : ticked(flow, 'fpDir'),
        reg : ticked(flow, 'fpReg'),
        ack : ticked(flow, 'fpAck'),
        forceConfirm : data.settings.forceConfirm,
    });
}

const reasonOf = (err) => (typeof err === 'string' ? err : err?.message || '');

/** Asks for the preview and fills the body; a closed dialog stops it. */
export async function runPreview(flow) {
    flow.forceBlocked = '正在预检';
    flow.node.addEventListener('change', () => syncGo(flow));
    const job = flow.jobs[0];
    let p = null;
    let error = '';
    try {
        if (inShell) {
            p = await call('preview_force_uninstall', {id : job.id});
        } else {
            await new Promise((resolve) => flow.timers.push(setTimeout(resolve, DEMO_PREVIEW_MS)));
            p = demoForceHooks.preview(job);
        }
    } catch (err) {
        error = reasonOf(err);
    }
    if (!alive(flow) || flow.phase !== 'confirm')
        return;
    const box = part(flow, 'fpBox');
    if (!p || typeof p !== 'object') {
        flow.forceBlocked = error || '预检失败';
        box.className = 'warn-box';
        box.innerHTML = `无法完成预检：<b>${esc(error || '未知错误')}</b>`;
    } else if (p.blocked) {
        flow.forceBlocked = String(p.blocked);
        box.className = 'warn-box';
        box.innerHTML = `无法强制卸载：<b>${esc(p.blocked)}</b>`;
    } else {
        flow.forceBlocked = '';
        const facts = previewFacts(p)
                          .map(([ k, v ]) => `<div class="fact"><span class="fk">${
                                   k}</span><span class="fv mono">${esc(v)}</span></div>`)
                          .join('');
        const shared = sharedWarning(p.shared);
        const notes = (Array.isArray(p.notes) ? p.notes : [])
                          .map((n) => `<div class="fp-note">· ${esc(n)}</div>`)
                          .join('');
        box.className = 'fp-box facts';
        box.innerHTML = facts + (shared ? `<div class="warn-box">${esc(shared)}</div>` : '') + notes;
        part(flow, 'fpOpts').hidden = false;
    }
    syncGo(flow);
}

/** "确认强制卸载": checks the acknowledgement, takes the options and runs. */
export function startForce(flow) {
    if (flow.phase !== 'confirm')
        return;
    if (data.settings.forceConfirm && !ticked(flow, 'fpAck')) {
        toast('请先勾选「我已了解上述风险」');
        return;
    }
    if (part(flow, 'btnForceGo')?.disabled)
        return;
    flow.forceOpts = {
        killProcesses : ticked(flow, 'fpKill'),
        deleteDirectory : ticked(flow, 'fpDir'),
        deleteRegistry : ticked(flow, 'fpReg'),
    };
    flow.phase = 'run';
    forcedRun(flow);
}

async function forcedRun(flow) {
    const job = flow.jobs[0];
    showProgress(flow, {
        title : `正在强制卸载 ${job.name}`,
        sub : '正在准备…',
        stat : '正在准备…',
        hint : '强制卸载期间请勿手动删除程序文件',
        percent : !inShell,
    });
    const start = Date.now();
    if (!inShell) {
        demoRun(flow, start);
        return;
    }
    if (data.settings.createRestorePoint) {
        setText(flow, 'mStat', '正在创建系统还原点…');
        log(flow, '创建系统还原点…');
        try {
            await call('create_restore_point', {description : '澄岚 强制卸载前'});
            log(flow, '系统还原点已创建 ✓', 'ok');
        } catch (err) {
            log(flow, `还原点未创建：${errText(err)}`, 'warn');
        }
    }
    setText(flow, 'mSub', `正在处理「${job.name}」…`);
    setText(flow, 'mStat', '正在结束占用进程并删除文件…');
    let r;
    try {
        r = await forceCall(job, flow.forceOpts);
        if (r.permanentOnly) {
            // Nothing was touched: only the user's word lets it go for good.
            const asked = alive(flow);
            if (!(await askPermanent(flow, r))) {
                declinePermanent(flow, job, asked);
                return;
            }
            setText(flow, 'mStat', '正在结束占用进程并永久删除文件…');
            part(flow, 'mBar')?.parentElement.classList.add('busy');
            r = await forceCall(job, {...flow.forceOpts, permanent : true});
        }
    } catch (err) {
        failJob(flow, job, errText(err));
        return;
    }
    reportForced(flow, job, r);
    endRun(flow, start);
}

/** The forced removal of `job` answered `r`: its log lines, its history record, the background toast. */
export function reportForced(flow, job, r) {
    const {lines, freedKb} = forceLogLines(r);
    for (const line of lines)
        log(flow, line.text, line.tone);
    flow.forceFreedKb += freedKb;
    if (r.quarantineId) {
        flow.quarantined = true;
        log(flow, `${quarantineNote(data.settings.quarantineDays)}，可在「卸载历史」中撤销强制卸载`);
    }
    const ok = Boolean(r.dirRemoved || r.registryRemoved);
    flow.results.push({job, ok, r, partial : r.ok === false});
    recordJob(job);
    if (!alive(flow))
        toast(ok ? `「${job.name}」已在后台强制卸载${r.ok === false ? '（部分内容未能删除）' : ''}`
                 : `「${job.name}」强制卸载未能删除任何内容`);
}

async function forceCall(job, opts) {
    const r = await call('force_uninstall', {id : job.id, ...opts});
    if (!r || typeof r !== 'object')
        throw '强制卸载未返回结果';
    return r;
}

/** The demo run: the same question when the made-up answer says so, then the simulation. */
async function demoRun(flow, start) {
    const job = flow.jobs[0];
    let opts = flow.forceOpts;
    const first = demoForceHooks.result(job, opts);
    if (first?.permanentOnly) {
        const asked = alive(flow);
        if (!(await askPermanent(flow, first))) {
            declinePermanent(flow, job, asked);
            return;
        }
        opts = {...opts, permanent : true};
    }
    simulate(flow, start, {
        force : true,
        finishJob : (j) => {
            const r = demoForceHooks.result(j, opts);
            flow.forceFreedKb += r.freedKb;
            return r;
        },
    });
}

/** The parts an answer says only a deletion for good can take. */
const permanentItems = (r) =>
    (Array.isArray(r.permanentItems) && r.permanentItems.length ? r.permanentItems
                                                                : [ r.dir || r.registryKey ].filter(Boolean));

/**
 * Asks inside the run's dialog whether the parts no quarantine can take are deleted for good.
 * Answers true on "永久删除"; false on "取消", on closing the dialog, and for a run in the background,
 * which is never asked.
 */
function askPermanent(flow, r) {
    const body = flow.node?.querySelector('.dlg-body');
    const foot = flow.node?.querySelector('.dlg-foot');
    if (!alive(flow) || !body || !foot)
        return Promise.resolve(false);
    setText(flow, 'mStat', '等待确认：是否永久删除');
    part(flow, 'mBar')?.parentElement.classList.remove('busy');
    const box = document.createElement('div');
    box.className = 'warn-box';
    box.id = 'fpPermanent';
    box.innerHTML = `${esc(PERMANENT_HEAD)}${
        permanentItems(r).map((p) => `<div class="mono">${esc(p)}</div>`).join('')}是否永久删除？`;
    body.append(box);
    const before = foot.innerHTML;
    foot.innerHTML = '<button class="btn" type="button" data-permanent="no" data-autofocus>取消</button>' +
                     '<button class="btn danger" type="button" data-permanent="yes">永久删除</button>';
    return new Promise((resolve) => {
        let done = false;
        const settle = (yes) => {
            if (done)
                return;
            done = true;
            box.remove();
            foot.innerHTML = before;
            resolve(yes);
        };
        foot.addEventListener('click', function onClick(e) {
            const b = e.target.closest('[data-permanent]');
            if (!b)
                return;
            foot.removeEventListener('click', onClick);
            const yes = b.dataset.permanent === 'yes';
            if (yes)
                log(flow, '已确认永久删除，不移入隔离区', 'warn');
            settle(yes);
            // The dialog goes on as the run's own again: its × and Escape send it to the background.
            if (alive(flow))
                showModal(flow.node);
        });
        // Shown again with handlers: closing it, by × or Escape, answers "取消".
        showModal(flow.node, {onDismiss : () => settle(false), onEscape : () => settle(false)});
    });
}

/** The user kept the program, or a run in the background could not ask: nothing was deleted. */
function declinePermanent(flow, job, asked) {
    flow.results.push({job, ok : false, err : '未删除任何内容'});
    if (alive(flow))
        hideModal();
    toast(asked ? `已取消强制卸载「${job.name}」，未删除任何内容`
                : `「${job.name}」未强制卸载：所在磁盘无法建立隔离区，需重新强制卸载并确认永久删除`);
}
