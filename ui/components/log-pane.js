// The dark, time-stamped log pane of the progress dialog. Lines are built from text nodes only, so
// names, paths and error texts from the back end can never become markup.

import {fmtClock} from '../lib/format.js';

/**
 * Appends one line and scrolls it into view. `parts` are texts or [text, 'hl'] pairs (names and
 * paths in blue); `tone` is '' , 'ok' (green) or 'warn' (amber) for the whole line.
 */
export function appendLog(pane, parts, tone = '') {
    if (!pane)
        return;
    const line = document.createElement('div');
    line.className = `log-line${tone ? ` ${tone}` : ''}`;
    const time = document.createElement('span');
    time.className = 'log-time';
    time.textContent = `[${fmtClock()}] `;
    line.append(time);
    for (const part of Array.isArray(parts) ? parts : [ parts ]) {
        if (Array.isArray(part)) {
            const hl = document.createElement('span');
            hl.className = part[1];
            hl.textContent = String(part[0]);
            line.append(hl);
        } else {
            line.append(document.createTextNode(String(part)));
        }
    }
    pane.append(line);
    pane.scrollTop = pane.scrollHeight;
}
