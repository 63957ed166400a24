// Background refinement of the list: measured sizes (three requests at a time) and program icons
// (four at a time). A new load supersedes the previous one, whose workers stop taking entries.

import {call} from '../backend/api.js';
import {toast} from '../components/toast.js';
import {applyMeasuredSize} from '../lib/programs.js';
import {provide, render} from '../render.js';
import {data, state} from '../state.js';

const SIZE_WORKERS = 3;
const ICON_WORKERS = 4;
let run = 0;

/** Entries of an earlier list may still answer; only entries of the current list touch the page. */
const isCurrent = (e) => data.byId.get(e.id) === e;

async function pool(count, queue, work, myRun) {
    let next = 0;
    const worker = async () => {
        while (myRun === run && next < queue.length)
            await work(queue[next++]);
    };
    await Promise.all(Array.from({length : count}, worker));
}

async function measure(e) {
    e.sizeTried = true;
    let bytes;
    try {
        bytes = await call('compute_size', {id : e.id});
    } catch {
        return;
    }
    const tagsChanged = applyMeasuredSize(e, bytes);
    if (!e.scanned || !isCurrent(e))
        return;
    if (tagsChanged)
        render([ 'rows', 'badges' ]);
    else
        render('rowSize', e);
    if (state.sel === e.id)
        render('drawer');
}

async function fetchIcon(e) {
    e.iconTried = true;
    let url;
    try {
        url = await call('get_program_icon', {id : e.id, size : 64});
    } catch {
        return;
    }
    if (typeof url !== 'string' || !url)
        return;
    e.icon = url;
    if (!isCurrent(e))
        return;
    render('rowIcon', e);
    if (state.sel === e.id)
        render('drawer');
}

async function loadSizes(snapshot, myRun) {
    await pool(SIZE_WORKERS, snapshot, measure, myRun);
    if (myRun !== run)
        return;
    render('programs');
    // Every program of the list measured so far, also those of a load this one took over from.
    toast(`已完成 ${data.programs.filter((e) => e.sizeTried).length} 个程序的磁盘占用统计`);
}

/** Starts both loaders over the current list; sizes already measured are kept. */
function startLoading() {
    const myRun = ++run;
    loadSizes(data.programs.filter((e) => !e.scanned && !e.sizeTried), myRun);
    pool(ICON_WORKERS, data.programs.filter((e) => !e.iconTried), fetchIcon, myRun);
}

export function initLoaders() { provide('load', startLoading); }
