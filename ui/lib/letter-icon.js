// Letter tile standing in for a missing icon: its character and one of eleven colours. Pure.

export const LETTER_COLORS = [
    '#2f6bff',
    '#07C160',
    '#12B7F5',
    '#C20C0C',
    '#7c4dcc',
    '#d97706',
    '#0f766e',
    '#be185d',
    '#34495e',
    '#5C2D91',
    '#0364B8',
];

/** The character shown: first ASCII letter or digit (upper-cased), else the first character, else "?". */
export function letterOf(name) {
    const t = String(name ?? '').trim();
    if (!t)
        return '?';
    const m = /[A-Za-z0-9]/.exec(t);
    if (m)
        return m[0].toUpperCase();
    // Iterate by code point so a character outside the BMP is not cut in half.
    for (const ch of t)
        return ch;
    return '?';
}

/** Index into LETTER_COLORS from a 32-bit multiplicative hash of the trimmed name. */
export function letterColorIndex(name) {
    const t = String(name ?? '').trim();
    let h = 7;
    for (const ch of t)
        h = (h * 31 + ch.codePointAt(0)) % 4294967296;
    return h % LETTER_COLORS.length;
}

/** Both parts at once, as stored on program entries. */
export function letterIcon(name) { return {ch : letterOf(name), color : letterColorIndex(name)}; }
