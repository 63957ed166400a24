// Message transport to the native host: numbered requests, answers matched by id. A failed
// command rejects with the host's error text (a plain string); answers for unknown ids are dropped.
// The host may also post a notice ({"notice": "reloaded"}) that answers no call; a notice may carry
// more fields (the groups of a scheduled leftover scan).

export const WINDOW_OPS =
    [ 'minimize', 'toggleMaximize', 'close', 'startDragging', 'themeLight', 'themeDark', 'themeSystem' ];

/**
 * Wraps a WebView2-like object ({ postMessage, addEventListener }) in promise-returning calls;
 * `onNotice` receives the text of every notice and the whole message.
 */
export function createBridge(webview, onNotice = () => {}) {
    let nextId = 1;
    const pending = new Map();

    webview.addEventListener('message', (e) => {
        let msg = e.data;
        // The host posts JSON objects; tolerate a serialised one as well.
        if (typeof msg === 'string') {
            try {
                msg = JSON.parse(msg);
            } catch {
                return;
            }
        }
        if (!msg || typeof msg !== 'object')
            return;
        if (typeof msg.notice === 'string' && msg.id === undefined) {
            onNotice(msg.notice, msg);
            return;
        }
        const waiter = pending.get(msg.id);
        if (!waiter)
            return;
        pending.delete(msg.id);
        if (msg.ok === true)
            waiter.resolve(msg.result === undefined ? null : msg.result);
        else
            waiter.reject(typeof msg.error === 'string' && msg.error ? msg.error : '未知错误');
    });

    function send(message) {
        return new Promise((resolve, reject) => {
            pending.set(message.id, {resolve, reject});
            try {
                webview.postMessage(message);
            } catch (err) {
                pending.delete(message.id);
                reject(err?.message || String(err));
            }
        });
    }

    return {
        invoke(cmd, args = {}) { return send({id : nextId++, cmd, args}); },
        windowOp(op) {
            if (!WINDOW_OPS.includes(op))
                return Promise.reject(`未知的窗口操作：${op}`);
            return send({id : nextId++, window : op});
        },
        get pendingCount() { return pending.size; },
    };
}
