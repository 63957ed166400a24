// The modal layer: one dialog at a time, the common close action, page-wide dialog actions and the
// confirmation dialog. Hiding stops the running flow's timers and clears the page's `modal`.

import {esc} from '../lib/escape.js';
import {state} from '../state.js';

import {toast} from './toast.js';

const actions = new Map();
let shown = null;  // { node, onDismiss, onEscape }
let opener = null; // what had focus before the layer opened; it gets focus back when the layer closes

const root = () => document.getElementById('modalRoot');

const FOCUSABLE = 'button:not(:disabled), input:not(:disabled), select:not(:disabled), ' +
                  'textarea:not(:disabled), [href], [tabindex]:not([tabindex="-1"])';

// Panes that take focus only so the keyboard can scroll them (the log, the history): no first control.
const SCROLL_ONLY = '[role="log"], [role="list"]';

/** The controls of a dialog that Tab reaches, in document order. */
const focusables =
    (node) => [...node.querySelectorAll(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);

/**
 * Moves focus into the dialog shown: its marked control, else the first control of its body, else
 * its primary button, else its first button. Nothing moves while focus is already inside it.
 */
export function focusDialog() {
    const node = shown?.node;
    if (!node || node.contains(document.activeElement))
        return;
    const body = node.querySelector('.dlg-body');
    const target = node.querySelector('[data-autofocus]:not(:disabled)') ??
                   (body && focusables(body).find((el) => !el.matches(SCROLL_ONLY))) ??
                   node.querySelector('.dlg-foot .btn.primary:not(:disabled)') ??
                   focusables(node.querySelector('.dlg-foot') ?? node)[0] ?? node;
    target.focus();
}

/** Shows or hides the layer; while shown, the frame behind it takes neither focus nor clicks. */
function setLayer(visible) {
    const r = root();
    if (visible && r.hidden) {
        const active = document.activeElement;
        opener = active && active !== document.body ? active : null;
    }
    r.hidden = !visible;
    document.querySelector('.app')?.toggleAttribute('inert', visible);
    if (!visible)
        returnFocus();
}

/** Back to the element that opened the layer, or to the list it belonged to when it was redrawn. */
function returnFocus() {
    const el = opener;
    opener = null;
    if (!el)
        return;
    if (el.isConnected && !el.closest('[hidden]')) {
        el.focus();
        return;
    }
    const again = el.id ? document.getElementById(el.id) : null;
    const list = document.querySelector('.content .view:not([hidden]) [data-keylist]');
    const fallback =
        again ?? (list?.matches('[tabindex="0"]') ? list : list?.querySelector('[tabindex="0"]'));
    if (fallback && !fallback.closest('[hidden]'))
        fallback.focus();
}

/** Names the dialog for readers: modal, labelled by its title. */
function markDialog(node) {
    node.setAttribute('role', 'dialog');
    node.setAttribute('aria-modal', 'true');
    node.tabIndex = -1; // a dialog without controls (a wait) holds focus itself
    for (const tile of node.querySelectorAll('.dlg-tile'))
        tile.setAttribute('aria-hidden', 'true'); // its title says what the tile shows
    const title = node.querySelector('.dlg-title');
    if (title) {
        title.id ||= 'dlgTitle';
        node.setAttribute('aria-labelledby', title.id);
    } else if (!node.hasAttribute('aria-label')) {
        node.setAttribute('aria-label', node.querySelector('.dlg-body b')?.textContent ?? '');
    }
}

/** Names a handler that dialog markup can reach with data-act="name". */
export function registerAction(name, fn) { actions.set(name, fn); }

function dismissShown() {
    const prev = shown;
    shown = null;
    prev?.onDismiss?.();
}

/** Shows a dialog (markup text or a prepared node), replacing the one shown; answers its node. */
export function showModal(content, {onDismiss, onEscape} = {}) {
    const r = root();
    let node = content;
    if (typeof content === 'string') {
        node = document.createElement('div');
        node.className = 'dlg';
        node.innerHTML = content;
    }
    markDialog(node);
    dismissShown();
    r.replaceChildren(node);
    setLayer(true);
    shown = {node, onDismiss, onEscape};
    focusDialog();
    return node;
}

/** Empties and hides the layer; the flow shown there ends. */
export function hideModal() {
    dismissShown();
    root().replaceChildren();
    setLayer(false);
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
    const x = closeAct ? `<button class="dlg-x" type="button" data-act="${
                             esc(closeAct)}" title="关闭" aria-label="关闭">×</button>`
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
        restore && shown
            ? {node : shown.node, onDismiss : shown.onDismiss, onEscape : shown.onEscape, modal : state.modal}
            : null;
    if (prev)
        shown = null; // the earlier dialog is parked, not dismissed
    const tile = danger ? '<span class="dlg-tile t-danger s17" aria-hidden="true">!</span>'
                        : '<span class="dlg-tile t-ask s17" aria-hidden="true">?</span>';
    const markup =
        dlgHead({tile, title, closeAct : ''}) +
        `<div class="dlg-body"><div class="confirm-msg">${esc(message)}</div></div>` +
        `<div class="dlg-foot"><button class="btn" type="button" data-confirm="no" data-autofocus>取消</button>` +
        `<button class="btn ${danger ? 'danger' : 'primary'}" type="button" data-confirm="yes">${
            esc(confirmText)}</button></div>`;
    return new Promise((resolve) => {
        const settle = (yes) => {
            shown = null; // settled here; do not run onDismiss
            if (!yes && prev) {
                root().replaceChildren(prev.node);
                shown = {node : prev.node, onDismiss : prev.onDismiss, onEscape : prev.onEscape};
                state.modal = prev.modal;
                focusDialog();
            } else if (yes && prev) {
                // The flow goes on with its next dialog; keep its state.
                root().replaceChildren();
                setLayer(false);
            } else {
                hideModal();
            }
            resolve(yes);
        };
        // Escape answers as "取消" does.
        const node = showModal(markup, {onDismiss : () => resolve(false), onEscape : () => settle(false)});
        node.addEventListener('click', (e) => {
            const b = e.target.closest('[data-confirm]');
            if (!b)
                return;
            e.stopPropagation();
            settle(b.dataset.confirm === 'yes');
        });
    });
}

/** Escape does what the dialog's × does; a dialog without one (a wait) stays. */
function escapeShown() {
    if (shown?.onEscape) {
        shown.onEscape();
        return;
    }
    const x = shown?.node.querySelector('.dlg-x[data-act]');
    const fn = x && actions.get(x.dataset.act);
    if (fn)
        fn(x);
}

/** Tab and Shift+Tab go round the dialog's controls and never leave it. */
function keepTabInside(e) {
    const list = focusables(shown.node);
    if (list.length === 0) {
        e.preventDefault();
        shown.node.focus();
        return;
    }
    const at = list.indexOf(document.activeElement);
    const next =
        e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at < 0 || at === list.length - 1 ? 0 : at + 1);
    e.preventDefault();
    list[next].focus();
}

function onKey(e) {
    if (!shown || root().hidden)
        return;
    if (e.key === 'Escape') {
        e.preventDefault();
        escapeShown();
    } else if (e.key === 'Tab') {
        keepTabInside(e);
    }
}

/** Wires the layer once: backdrop clicks, data-act buttons inside dialogs, Escape and Tab. */
export function initModal() {
    document.addEventListener('keydown', onKey);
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
