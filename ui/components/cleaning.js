// Cleaning leftovers, shared by the uninstall flow and the leftover view: the confirmation, the
// wait dialog, the restore point before `clean_leftovers`, and the toasts after it.

import {call, demoSuffix, errText} from '../backend/api.js';
import {cleanMessage, cleanSummary, quarantineNote} from '../lib/flow-texts.js';
import {fmtFreed} from '../lib/format.js';

import {confirmDialog, showModal} from './modal.js';
import {toast} from './toast.js';

/**
 * Asks "确认清理残留" for `count` items of `kb` KB, `low` of them low-confidence. With
 * `restore` (the default) cancelling puts the dialog shown before back. Answers true on confirm.
 */
export function confirmCleaning({count, kb, low, createRestorePoint, restore = true}) {
    return confirmDialog({
        title : '确认清理残留',
        message : cleanMessage({count, kb, low, restore : createRestorePoint}),
        confirmText : '确认清理',
        restore,
    });
}

/** The dialog shown while cleaning runs. */
export function showCleaningDialog({createRestorePoint}) {
    return showModal('<div class="dlg-body wait"><span class="spin big" aria-hidden="true"></span>' +
                     '<b>正在清理残留…</b>' +
                     `<span>${
                         createRestorePoint ? '清理前正在创建系统还原点'
                                            : '正在删除选中的文件与注册表项'}</span></div>`);
}

/**
 * Creates the restore point when asked (a failure is kept, never fatal), then cleans `ids`.
 * Answers { ok, freedKb, failed, restoreError }; a failing `clean_leftovers` rejects with its text.
 * `onStep` hears 'restore' and 'clean' as each call starts.
 */
export async function cleanItems(ids,
                                 {createRestorePoint, onStep = () => {}, program = '', permanent = false}) {
    let restoreError = '';
    if (createRestorePoint) {
        onStep('restore');
        try {
            await call('create_restore_point', {description : '澄岚 清理残留前'});
        } catch (err) {
            restoreError = errText(err);
        }
    }
    let answers;
    onStep('clean');
    try {
        // Only what differs from the command's defaults: a quarantined cleaning with no program.
        const args = {ids : [...ids ]};
        if (program)
            args.program = program;
        if (permanent)
            args.permanent = true;
        answers = await call('clean_leftovers', args);
    } catch (err) {
        throw errText(err);
    }
    // Without one answer per item nothing can be counted as cleaned, nor the history marked.
    if (!Array.isArray(answers))
        throw '清理未返回结果';
    return {...cleanSummary(answers), restoreError};
}

/**
 * The toasts after a cleaning: the restore-point failure, then the items that failed. The leftover
 * view (`view`) words the failures its own way and ends with what was cleaned and freed.
 */
export function reportCleaning({ok, freedKb, failed, restoreError, quarantineId, permanentOnly = []},
                               {view = false, days = 7} = {}) {
    if (restoreError)
        toast(restoreError);
    // Items waiting for the user's word on deleting them for good are not failures.
    const real = failed.filter((a) => !permanentOnly.includes(a));
    if (real.length)
        toast(`有 ${real.length} 项${view ? '清理失败' : '未能清理'}：${real[0].error || '未知错误'}`);
    if (!view)
        return;
    // Moved aside, nothing is freed until the quarantine is emptied.
    if (quarantineId)
        toast(`已清理 ${ok} 项，${quarantineNote(days)}${demoSuffix()}`);
    else
        toast(`已清理 ${ok} 项${freedKb > 0 ? `，释放 ${fmtFreed(freedKb)}` : ''}${demoSuffix()}`);
}
