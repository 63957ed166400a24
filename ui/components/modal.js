// The modal layer: one dialog at a time, the common close action, page-wide dialog actions and the
// confirmation dialog. Hiding stops the running flow's timers and clears the page's `modal`.

import {esc} from '../lib/escape.js';
import {state} from '../state.js';

import {toast} from './toast.js';

const actions = new Map();
let shown = null; // { node, onDismiss }

const root = () => document.getElementById('modalRoot');

/** Names a handler that dialog markup can reach with data-act="name". */
export function registerAction(name, fn) { actions.set(name, fn); }

function dismissShown() {
    const prev = shown;
    shown = null;
    prev?.onDismiss?.();
}

/** Shows a dialog (markup text or a prepared node), replacing the one shown; answers its node. */
export function showModal(content, {onDismiss} = {}) {
    const r = root();
    let node = content;
    if (typeof content === 'string') {
        node = document.createElement('div');
        node.className = 'dlg';
        node.setAttribute('role', 'dialog');
        node.innerHTML = content;
    }
    dismissShown();
    r.replaceChildren(node);
    r.hidden = false;
    shown = {node, onDismiss};
    return node;
}

/** Empties and hides the layer; the flow shown there ends. */
export function hideModal() {
    dismissShown();
    const r = root();
    r.replaceChildren();
    r.hidden = true;
    for (const t of state.modal?.timers ?? [])
        clearInterval(t);
    state.modal = null;
}

/** The common close action: hide, then tell the user nothing was done. */
export function closeModal() {
    hideModal();
    toast('已取消操作');
}

/**
 * Head of a dialog: tile (markup), title and sub-line (texts), and the close action of its ×.
 * `titleId` and `subId` name the two lines for dialogs that rewrite them; a named sub-line is
 * present even while empty.
 */
export function dlgHead({tile = '', title, sub = '', closeAct = 'closeModal', titleId = '', subId = ''}) {
    const x = closeAct
                  ? `<button class="dlg-x" type="button" data-act="${esc(closeAct)}" title="关闭">×</button>`
                  : '';
    const idAttr = (id) => (id ? ` id="${id}"` : '');
    const subLine = sub || subId ? `<div class="dlg-sub"${idAttr(subId)}>${esc(sub)}</div>` : '';
    return `<div class="dlg-head">${tile}<div class="dlg-titles"><div class="dlg-title"${idAttr(titleId)}>${
        esc(title)}</div>${subLine}</div>${x}</div>`;
}

/**
 * Asks a yes/no question; answers true on confirm, false on cancel or any other close.
 * With `restore` the dialog shown before comes back on cancel, and on confirm the flow state is
 * kept for the flow's next step.
 */
export function confirmDialog({title, message, confirmText = '确定', danger = true, restore = false}) {
    const prev =
        restore && shown ? {node : shown.node, onDismiss : shown.onDismiss, modal : state.modal} : null;
    if (prev)
        shown = null; // the earlier dialog is parked, not dismissed
    const tile =
        danger ? '<span class="dlg-tile t-danger s17">!</span>' : '<span class="dlg-tile t-ask s17">?</span>';
    const markup = dlgHead({tile, title, closeAct : ''}) +
                   `<div class="dlg-body"><div class="confirm-msg">${esc(message)}</div></div>` +
                   `<div class="dlg-foot"><button class="btn" type="button" data-confirm="no">取消</button>` +
                   `<button class="btn ${danger ? 'danger' : 'primary'}" type="button" data-confirm="yes">${
                       esc(confirmText)}</button></div>`;
    return new Promise((resolve) => {
        const node = showModal(markup, {onDismiss : () => resolve(false)});
        node.addEventListener('click', (e) => {
            const b = e.target.closest('[data-confirm]');
            if (!b)
                return;
            e.stopPropagation();
            const yes = b.dataset.confirm === 'yes';
            shown = null; // settled here; do not run onDismiss
            if (!yes && prev) {
                root().replaceChildren(prev.node);
                shown = {node : prev.node, onDismiss : prev.onDismiss};
                state.modal = prev.modal;
            } else if (yes && prev) {
                // The flow goes on with its next dialog; keep its state.
                root().replaceChildren();
                root().hidden = true;
            } else {
                hideModal();
            }
            resolve(yes);
        });
    });
}

/** Wires the layer once: backdrop clicks and data-act buttons inside dialogs. */
export function initModal() {
    registerAction('closeModal', closeModal);
    root().addEventListener('click', (e) => {
        if (e.target === root()) {
            // The second click of a double click on a go button may land on the backdrop once the
            // next, smaller dialog replaced the first: it must not close that dialog.
            if (e.detail < 2)
                closeModal();
            return;
        }
        const el = e.target.closest('[data-act]');
        if (!el || !root().contains(el))
            return;
        const fn = actions.get(el.dataset.act);
        if (fn)
            fn(el, e);
    });
}
