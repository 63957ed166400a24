// Markup of program icons: the loaded image when there is one, else the coloured letter tile. Both
// are decoration for readers: the program's name always stands beside them.

import {esc} from '../lib/escape.js';

/** Only image data URLs are shown; anything else falls back to the letter tile. */
function usableIcon(src) { return typeof src === 'string' && src.startsWith('data:image/'); }

/** `ico` is { ch, color } from letterIcon; `px` selects one of the fixed tile sizes. */
export function iconHTML({icon, ico}, px) {
    if (usableIcon(icon))
        return `<img class="pico s${px}" src="${esc(icon)}" alt="" draggable="false">`;
    return `<span class="pico s${px} lc${ico.color}" aria-hidden="true">${esc(ico.ch)}</span>`;
}

/** A key that changes exactly when `iconHTML` would draw something else. */
export function iconKey({icon, ico}) { return usableIcon(icon) ? `img ${icon}` : `lc${ico.color} ${ico.ch}`; }

/** The same icon as `iconHTML`, as an element. */
export function iconElement({icon, ico}, px) {
    if (usableIcon(icon)) {
        const img = document.createElement('img');
        img.className = `pico s${px}`;
        img.src = icon;
        img.alt = '';
        img.draggable = false;
        return img;
    }
    const tile = document.createElement('span');
    tile.className = `pico s${px} lc${ico.color}`;
    tile.setAttribute('aria-hidden', 'true'); // the name beside it says the same
    tile.textContent = ico.ch;
    return tile;
}
