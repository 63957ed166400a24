// The runs of the uninstall step: the standard run (`run_uninstall` per job, strictly one after
// another), its demo simulation, and what a run does when its dialog was closed meanwhile: it
// goes on in the background, records what finished, reports by toast and refreshes the list.

import {call, errText, inShell} from '../backend/api.js';
import {DEMO_STEP_MS, demoRunLines} from '../backend/demo-flows.js';
import {toast} from '../components/toast.js';
import {commandOf, exitLine} from '../lib/flow-texts.js';
import {RESTART_NOTE} from '../lib/quiet.js';
import {perform} from '../render.js';

import {afterRun} from './leftover-step.js';
import {alive, log, setPercent, setText, showFailureEnd, showProgress} from './progress.js';

/** Records a finished job in the history; a failure of the record is ignored. */
export const recordJob = (job) => call('record_uninstall', {id : job.id, cleaned : false}).catch(() => {});

/** A job failed: the failure end in the dialog, or a toast when the flow runs in the background. */
export function failJob(flow, job, error) {
    flow.results.push({job, ok : false, err : error});
    if (alive(flow)) {
        log(flow, error, 'warn');
        showFailureEnd(flow, error);
    } else {
        toast(`「${job.name}」卸载失败：${error}`);
        perform('refresh');
    }
}

// The progress dialog stays this long after the run, so its last log lines can be read.
const LINGER_MS = 700;

/** The run ended: the next step in the dialog, or a refreshed list when it ran in the background. */
export async function endRun(flow, start) {
    flow.elapsedMs = Date.now() - start;
    if (alive(flow))
        await new Promise((resolve) => setTimeout(resolve, LINGER_MS));
    if (alive(flow)) {
        afterRun(flow);
        return;
    }
    perform('refresh');
}

/**
 * Windows Installer runs one installation at a time: when another one holds it, the back end waits
 * before it starts the job, and the dialog says so. A failed question changes nothing.
 */
async function noteInstallerBusy(flow) {
    let busy = false;
    try {
        busy = (await call('installer_busy')) === true;
    } catch {
        return;
    }
    if (!busy)
        return;
    setText(flow, 'mStat', '另一个安装或卸载正在进行，等待其结束后开始卸载…');
    log(flow, '另一个 Windows Installer 安装或卸载正在进行，等待其结束…', 'warn');
}

export async function standardRun(flow) {
    const n = flow.jobs.length;
    const first = flow.jobs[0];
    showProgress(flow, {
        title : n === 1 ? `正在卸载 ${first.name}` : `正在卸载 ${first.name} 等 ${n} 个程序`,
        sub : '正在启动官方卸载程序…',
        stat : '等待官方卸载程序退出…',
        hint : '卸载期间请勿手动删除程序文件',
        percent : !inShell,
    });
    const start = Date.now();
    if (!inShell)
        return simulate(flow, start);
    for (const [i, job] of flow.jobs.entries()) {
        if (n > 1)
            setText(flow, 'realTitle', `正在卸载 ${job.name}（${i + 1}/${n}）`);
        setText(flow, 'mSub', `正在运行「${job.name}」的官方卸载程序…`);
        setText(flow, 'mStat', '等待卸载程序退出…如弹出卸载向导，请按提示操作');
        log(flow, [ '启动 ', [ commandOf(job), 'hl' ] ]);
        let r;
        try {
            if (job.kind === 'msi')
                await noteInstallerBusy(flow);
            const args = flow.quiet ? {id : job.id, preferQuiet : true} : {id : job.id};
            r = (await call('run_uninstall', args)) ?? {};
        } catch (err) {
            failJob(flow, job, errText(err));
            return undefined;
        }
        reportUninstalled(flow, job, r);
    }
    return endRun(flow, start);
}

/** A job's uninstaller exited with `r`: its log lines, its history record, the background toast. */
export function reportUninstalled(flow, job, r) {
    flow.results.push({job, ok : true, r});
    if (Array.isArray(r.killed) && r.killed.length)
        log(flow, `卸载前已结束占用进程 ${r.killed.join('、')}`);
    log(flow, [ '「', [ job.name, 'hl' ], '」卸载程序已退出 ', [ exitLine(r), 'ok' ] ]);
    if (r.restartRequired === true)
        log(flow, RESTART_NOTE, 'warn');
    recordJob(job);
    if (!alive(flow))
        toast(`「${job.name}」已在后台卸载完成：${exitLine(r)}`);
}

/**
 * Demo mode: each job's bar steps by 3.2–11.2 points every 150 ms through seven log lines. The
 * timers belong to the flow, so closing the dialog stops the simulation.
 */
export function simulate(flow, start, {force = false, finishJob = () => ({exitCode : 0})} = {}) {
    const n = flow.jobs.length;
    let index = 0;
    let pct = 0;
    let shown = 0;
    let job = flow.jobs[0];
    let lines = demoRunLines(job, {force});
    const timer = setInterval(() => {
        pct += 3.2 + Math.random() * 8;
        setPercent(flow, pct);
        while (shown < lines.length && pct >= ((shown + 1) * 100) / lines.length)
            log(flow, lines[shown++], shown === lines.length ? 'ok' : '');
        if (pct < 100)
            return;
        flow.results.push({job, ok : true, r : finishJob(job, Date.now() - start)});
        index++;
        if (index >= n) {
            clearInterval(timer);
            endRun(flow, start);
            return;
        }
        job = flow.jobs[index];
        lines = demoRunLines(job, {force});
        pct = 0;
        shown = 0;
        setText(flow, 'realTitle', `正在卸载 ${job.name}（${index + 1}/${n}）`);
        setText(flow, 'mSub', `正在运行「${job.name}」的官方卸载程序…`);
    }, DEMO_STEP_MS);
    flow.timers.push(timer);
    if (n > 1)
        setText(flow, 'realTitle', `正在卸载 ${job.name}（1/${n}）`);
    return undefined;
}
