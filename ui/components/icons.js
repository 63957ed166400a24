// Markup of program icons: the loaded image when there is one, else the coloured letter tile.

import {esc} from '../lib/escape.js';

/** Only image data URLs are shown; anything else falls back to the letter tile. */
function usableIcon(src) { return typeof src === 'string' && src.startsWith('data:image/'); }

/** `ico` is { ch, color } from letterIcon; `px` selects one of the fixed tile sizes. */
export function iconHTML({icon, ico}, px) {
    if (usableIcon(icon))
        return `<img class="pico s${px}" src="${esc(icon)}" alt="" draggable="false">`;
    return `<span class="pico s${px} lc${ico.color}">${esc(ico.ch)}</span>`;
}
