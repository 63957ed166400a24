// Small DOM helpers shared by the views; they assume the frame's elements exist.

export const $ = (id) => document.getElementById(id);

const SPINNER = '<span class="spin" aria-hidden="true"></span>';

/** The "重新扫描" button of a view head; while scanning it is disabled and spins. */
export function scanButtonHTML(id, scanning) {
    return `<button class="btn" id="${id}" type="button"${scanning ? ' disabled' : ''}>${
        scanning ? `${SPINNER}扫描中…` : '重新扫描'}</button>`;
}
