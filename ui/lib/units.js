// Units and fixed measures the page shares. Sizes travel in KB from the back end and are shown in
// MB or GB; the list's row height must match `.row` in style.css.

export const KB_PER_MB = 1024;
export const MB_PER_GB = 1024;
export const BYTES_PER_GB = 1073741824;
export const MS_PER_DAY = 86400000;

/** Height in pixels of one program row (style.css `.row`), used to place the painted rows. */
export const ROW_PX = 55;

export const kbToMB = (kb) => (Number(kb) || 0) / KB_PER_MB;
export const mbToKB = (mb) => (Number(mb) || 0) * KB_PER_MB;
