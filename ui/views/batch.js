// Batch mode: the tool-bar toggle, the batch bar and handing the ticked programs of the view to
// the uninstall flow. Ticks survive view changes and searches; refreshes and leaving the mode drop them.

import {$} from '../components/dom.js';
import {fmtMB} from '../lib/format.js';
import {sumMB} from '../lib/summary.js';
import {isListView, state} from '../state.js';

import {openUninstallFlow} from './flows.js';
import {renderFreeable} from './frame.js';
import {currentEntries, renderRows} from './list.js';

/** Ticked programs of the current view, in its order. Nothing ticked skips filtering the view. */
export function batchEntries() {
    return state.checked.size === 0 ? [] : currentEntries().filter((e) => state.checked.has(e.id));
}

export function renderBatchBar() {
    $('batchbar').hidden = !(isListView(state.view) && state.batch);
    $('btnBatch').classList.toggle('toned', state.batch);
    const list = batchEntries();
    $('bkCount').textContent = String(list.length);
    $('bkSize').textContent = fmtMB(sumMB(list));
    $('btnBatchGo').disabled = list.length === 0;
    renderFreeable();
}

function leaveBatch() {
    state.batch = false;
    state.checked.clear();
    renderRows();
    renderBatchBar();
}

export function initBatch() {
    $('btnBatch').addEventListener('click', () => {
        state.batch = !state.batch;
        if (!state.batch)
            state.checked.clear();
        renderRows();
        renderBatchBar();
    });
    $('btnBatchCancel').addEventListener('click', leaveBatch);
    $('btnBatchGo').addEventListener('click', () => {
        const jobs = batchEntries();
        if (jobs.length)
            openUninstallFlow(jobs, {force : false});
    });
}
