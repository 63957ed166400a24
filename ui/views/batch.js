// Batch mode: the tool-bar toggle, the batch bar and handing the ticked programs of the view to
// the uninstall flow. Ticks survive view changes and searches; refreshes and leaving the mode drop them.

import {call, errText} from '../backend/api.js';
import {$} from '../components/dom.js';
import {toast} from '../components/toast.js';
import {fmtMB} from '../lib/format.js';
import {viewEntries} from '../lib/programs.js';
import {sumMB} from '../lib/summary.js';
import {onRender, perform, render} from '../render.js';
import {data, isListView, state} from '../state.js';

/** Ticked programs of the current view, in its order. Nothing ticked skips filtering the view. */
export function batchEntries() {
    return state.checked.size === 0
               ? []
               : viewEntries(data.programs, state).filter((e) => state.checked.has(e.id));
}

export function renderBatchBar() {
    $('batchbar').hidden = !(isListView(state.view) && state.batch);
    $('btnBatch').classList.toggle('toned', state.batch);
    const list = batchEntries();
    $('bkCount').textContent = String(list.length);
    $('bkSize').textContent = fmtMB(sumMB(list));
    $('btnBatchGo').disabled = list.length === 0;
    $('bkQuiet').checked = data.settings.quietUninstall === true;
}

/** The quiet switch is a setting: remembered at once, put back when it cannot be saved. */
async function setQuiet(on) {
    data.settings.quietUninstall = on;
    try {
        await call('save_settings', {settings : data.settings});
    } catch (err) {
        data.settings.quietUninstall = !on;
        $('bkQuiet').checked = !on;
        toast(`设置保存失败：${errText(err)}`);
    }
}

function leaveBatch() {
    state.batch = false;
    state.checked.clear();
    render([ 'rows', 'checks' ]);
}

export function initBatch() {
    onRender('programs', renderBatchBar);
    onRender('checks', renderBatchBar);
    $('btnBatch').addEventListener('click', () => {
        state.batch = !state.batch;
        if (!state.batch)
            state.checked.clear();
        render([ 'rows', 'checks' ]);
    });
    $('btnBatchCancel').addEventListener('click', leaveBatch);
    $('bkQuiet').addEventListener('change', (e) => setQuiet(e.target.checked));
    $('btnBatchGo').addEventListener('click', () => {
        const jobs = batchEntries();
        if (jobs.length)
            perform('uninstall', jobs, {force : false, quiet : data.settings.quietUninstall === true});
    });
}
