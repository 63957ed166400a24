// The step bar at the top of the uninstall flow's dialogs: "确认", "卸载", "清理残留".

import {stepStates} from '../lib/flow-texts.js';

/** Markup for current step `c` (0–3); `skipped` dims the third step. */
export function stepBarHTML(c, {skipped = false} = {}) {
    return `<div class="steps" role="list" aria-label="卸载步骤">${
        stepStates(c, {skipped})
            .map((s, i) => `${
                               i > 0 ? `<span class="step-line${
                                           s.lineDone ? ' done' : ''}" aria-hidden="true"></span>`
                                     : ''}` +
                           `<span class="step ${s.state}" role="listitem"${
                               s.state === 'active' ? ' aria-current="step"' : ''}>` +
                           `<span class="step-no" aria-hidden="true">${s.mark}</span>${s.name}</span>`)
            .join('')}</div>`;
}
