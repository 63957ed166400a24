// The page's only door to the back end: command calls and window operations, over the host's
// bridge when the page runs inside the shell, otherwise answered by the demo stand-in.

import {createBridge} from './bridge.js';
import {demoAnswer} from './demo.js';

const webview = globalThis.chrome?.webview;

/** True when a native host answers; false in a plain browser (demo mode). */
export const inShell = Boolean(webview);

const noticeListeners = [];
const bridge =
    inShell ? createBridge(webview, (notice, msg) => noticeListeners.forEach((fn) => fn(notice, msg))) : null;

/**
 * Runs `fn` with each notice the host posts and its whole message ("reloaded": the page was loaded
 * anew after a crash; "systemTheme" with `dark`: Windows' app theme changed).
 */
export function onHostNotice(fn) { noticeListeners.push(fn); }

/** Calls a back-end command; rejects with the command's error text. */
export function call(cmd, args = {}) { return inShell ? bridge.invoke(cmd, args) : demoAnswer(cmd, args); }

/** One of the bridge's WINDOW_OPS; a no-op in demo mode. */
export function windowOp(op) { return inShell ? bridge.windowOp(op) : Promise.resolve(null); }

/** Suffix for toasts of actions that only pretend to run in demo mode. */
export function demoSuffix() { return inShell ? '' : '（演示）'; }

/** Text of a rejection reason: the host's string, an Error's message, or a fallback. */
export function errText(reason) {
    if (typeof reason === 'string')
        return reason || '未知错误';
    return reason?.message || (reason ? String(reason) : '未知错误');
}
