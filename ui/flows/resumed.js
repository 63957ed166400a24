// What a page loaded anew after a crash finds still under way in the back end: an uninstall, a
// forced removal or a cleaning that the page before it started. Each is shown as its flow shows it
// while it runs, one after another, and ends as that flow ends.

import {call, errText} from '../backend/api.js';
import {reportCleaning} from '../components/cleaning.js';
import {hideModal, showModal} from '../components/modal.js';
import {toast} from '../components/toast.js';
import {esc} from '../lib/escape.js';
import {cleanSummary} from '../lib/flow-texts.js';
import {letterIcon} from '../lib/letter-icon.js';
import {perform} from '../render.js';
import {data, state} from '../state.js';

import {newFlow} from './flow.js';
import {reportForced} from './force.js';
import {alive, log, showProgress} from './progress.js';
import {endRun, failJob, reportUninstalled} from './run.js';

const RESUMED_HINT = '界面已重新加载，后台的操作未受影响';
const RESUMED_LINE = '界面重新加载前开始的操作仍在进行，正在等待其结束…';

/** The program a work names: the listed entry, or a stand-in with the name the back end kept. */
function jobOf(work) {
    const listed = data.byId.get(work.id);
    if (listed)
        return listed;
    const name = String(work.name || work.id || '未知程序');
    return {id : work.id, name, ico : letterIcon(name)};
}

/** Answers the work's end as its own command would have: its result, or a rejection with its text. */
const endOf = (work) => call('wait_work', {work : work.work});

async function followUninstall(work) {
    const job = jobOf(work);
    const force = work.command === 'force_uninstall';
    const flow = newFlow([ job ], force, false);
    flow.phase = 'run';
    showProgress(flow, {
        title : `${force ? '正在强制卸载' : '正在卸载'} ${job.name}`,
        sub : force ? `正在处理「${job.name}」…` : `正在运行「${job.name}」的官方卸载程序…`,
        stat : force ? '正在结束占用进程并删除文件…' : '等待卸载程序退出…',
        hint : RESUMED_HINT,
    });
    state.modal = flow;
    log(flow, RESUMED_LINE);
    const start = Date.now();
    let r;
    try {
        r = (await endOf(work)) ?? {};
        if (force && (!r || typeof r !== 'object'))
            throw '强制卸载未返回结果';
    } catch (err) {
        failJob(flow, job, errText(err));
        return;
    }
    if (force)
        reportForced(flow, job, r);
    else
        reportUninstalled(flow, job, r);
    // The uninstaller's own time counts, not just the part this page saw.
    await endRun(flow, force ? start : Math.min(start, Date.now() - (Number(r.elapsedMs) || 0)));
}

async function followCleaning(work) {
    const name = String(work.name || '');
    const flow = newFlow([], false, false);
    flow.phase = 'cleaning';
    flow.node = showModal('<div class="dlg-body wait"><span class="spin big" aria-hidden="true"></span>' +
                          `<b>${name ? `正在清理「${esc(name)}」的残留…` : '正在清理残留…'}</b>` +
                          `<span>${RESUMED_HINT}</span></div>`);
    state.modal = flow;
    let answers;
    try {
        answers = await endOf(work);
    } catch (err) {
        if (alive(flow))
            hideModal();
        toast(`清理失败：${errText(err)}`);
        return;
    }
    const res = cleanSummary(answers);
    // The page that started it would have marked its programs cleaned when nothing failed.
    if (name && res.failed.length === 0)
        for (const program of name.split('、'))
            call('mark_history_cleaned', {name : program, cleaned : true}).catch(() => {});
    if (alive(flow))
        hideModal();
    data.leftover.scanned = false;
    reportCleaning(res, {view : true, days : data.settings.quarantineDays});
}

/**
 * Asks the back end what the page before this one left running and follows each to its end. A back
 * end without such work, or without the question, changes nothing.
 */
export async function resumeRunningWork() {
    let list;
    try {
        list = await call('running_work');
    } catch {
        return;
    }
    if (!Array.isArray(list))
        return;
    for (const work of list) {
        if (work.command === 'clean_leftovers')
            await followCleaning(work);
        else if (work.command === 'run_uninstall' || work.command === 'force_uninstall')
            await followUninstall(work);
    }
    if (list.length)
        perform('refresh');
}
