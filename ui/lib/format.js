// Size, time and number formats shared by every view. Pure: no DOM access, importable by node.

import {BYTES_PER_GB, KB_PER_MB, kbToMB, MB_PER_GB, MS_PER_DAY} from './units.js';

/** Size given in megabytes: "512 MB", "1.5 GB", "100 GB". */
export function fmtMB(mb) {
    const v = Number(mb) || 0;
    // The switch to GB is decided on the unrounded value, so 1023.6 MB stays "1024 MB".
    if (v >= MB_PER_GB)
        return fmtGB(v / MB_PER_GB);
    return `${Math.round(v)} MB`;
}

/** Whole GB at 100 or more, one decimal below. */
function fmtGB(gb) { return gb >= 100 ? `${Math.round(gb)} GB` : `${gb.toFixed(1)} GB`; }

/** Size given in kilobytes, by the megabyte rule. */
export function fmtKB(kb) { return fmtMB(kbToMB(kb)); }

/** Freed space: small amounts keep their KB so a tiny clean never reads "0 MB". */
export function fmtFreed(kb) {
    const v = Number(kb) || 0;
    if (v > 0 && v < KB_PER_MB)
        return `${Math.max(1, Math.round(v))} KB`;
    return fmtKB(v);
}

/** Drive sizes from bytes, by the same GB rule. */
export function fmtDiskGB(bytes) { return fmtGB((Number(bytes) || 0) / BYTES_PER_GB); }

const pad2 = (n) => String(n).padStart(2, '0');

/** Local wall-clock time for log lines: HH:MM:SS. */
export function fmtClock(date = new Date()) {
    return `${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}`;
}

/** "3 天前卸载" and friends; empty text when the stamp is missing or unreadable. */
export function relTime(uninstalledAt, now = Date.now()) {
    if (!uninstalledAt)
        return '';
    const t = Date.parse(uninstalledAt);
    if (Number.isNaN(t))
        return '';
    const n = Math.floor((now - t) / MS_PER_DAY);
    if (n <= 0)
        return '刚刚卸载';
    if (n === 1)
        return '昨天卸载';
    if (n < 30)
        return `${n} 天前卸载`;
    if (n < 365)
        return `${Math.round(n / 30)} 个月前卸载`;
    return `${Math.floor(n / 365)} 年前卸载`;
}

const grouping = new Intl.NumberFormat('zh-CN');

/** Digit grouping for counts in cards and dialogs: 1,208. */
export function fmtCount(n) { return grouping.format(Number(n) || 0); }
