// The step bar at the top of the uninstall flow's dialogs: "确认", "卸载", "清理残留".

import {stepStates} from '../lib/flow-texts.js';

/** Markup for current step `c` (0–3); `skipped` dims the third step. */
export function stepBarHTML(c, {skipped = false} = {}) {
    return `<div class="steps">${
        stepStates(c, {skipped})
            .map((s, i) =>
                     `${i > 0 ? `<span class="step-line${s.lineDone ? ' done' : ''}"></span>` : ''}` +
                     `<span class="step ${s.state}"><span class="step-no">${s.mark}</span>${s.name}</span>`)
            .join('')}</div>`;
}
