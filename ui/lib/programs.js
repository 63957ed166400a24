// Program entries as the page keeps them: conversion from the back end's records, tags, view
// membership, search and sort. Pure: no DOM access, importable by node.

import {letterIcon} from './letter-icon.js';
import {kbToMB, MB_PER_GB, MS_PER_DAY} from './units.js';

export const RECENT_DAYS = 120;
export const LARGE_MB = MB_PER_GB;

export const TAG_LABELS = {
    recent : '最近安装',
    large : '大型软件',
    system : '系统组件',
    store : '应用商店'
};
export const LIST_VIEWS = [ 'all', 'recent', 'large', 'system', 'store' ];

/** The source tag of packaged (Store) apps, which `list_store_apps` answers. */
export const STORE_HIVE = 'appx';
export const STORE_SYSTEM_REASON = '该应用是 Windows 的系统组件，Windows 不允许卸载它。';
export const STORE_NO_FORCE = '应用商店应用由 Windows 管理，不提供强制卸载。';

export function isStoreApp(entry) { return entry?.hive === STORE_HIVE; }

/** Why "卸载" is unavailable for the entry, or '' when it may be removed. */
export function uninstallBlockReason(entry) {
    return isStoreApp(entry) && entry.system ? STORE_SYSTEM_REASON : '';
}

/** Folder of the icon file, used when the entry registers no install location. */
export function folderOf(path) {
    const p = String(path ?? '');
    const cut = Math.max(p.lastIndexOf('/'), p.lastIndexOf('\\'));
    return cut < 0 ? '' : p.slice(0, cut);
}

/**
 * Tags in fixed order: recent (installed within 120 days), large (>= 1024 MB), system. A packaged
 * app's "store" comes first, so its row's chip names the source.
 */
export function computeTags(entry, now = Date.now()) {
    const tags = isStoreApp(entry) ? [ 'store' ] : [];
    const t = Date.parse(entry.date);
    if (!Number.isNaN(t)) {
        const age = now - t;
        if (age >= 0 && age < RECENT_DAYS * MS_PER_DAY)
            tags.push('recent');
    }
    if (entry.size >= LARGE_MB)
        tags.push('large');
    if (entry.system)
        tags.push('system');
    return tags;
}

/** Lower-cased name, publisher and version run together, so a match may span two fields. */
export function searchText(entry) { return `${entry.name}${entry.pub}${entry.ver}`.toLowerCase(); }

/** One `InstalledProgram` from `list_programs` as a page entry. */
export function toEntry(p, now = Date.now()) {
    const kb = Number(p.estimatedSizeKb) || 0;
    const e = {
        id : String(p.id ?? ''),
        name : String(p.name ?? ''),
        pub : p.publisher ? String(p.publisher) : '未知发布者',
        ver : p.version ? String(p.version) : '—',
        date : p.installDate ? String(p.installDate) : '—',
        path : p.installLocation ? String(p.installLocation) : folderOf(p.iconSource),
        size : kb > 0 ? kbToMB(kb) : 0,
        sizeKnown : kb > 0,
        scanned : false,
        tags : [],
        ico : letterIcon(p.name),
        icon : undefined,
        iconTried : false,
        system : p.system === true,
        uninstallString : String(p.uninstallString ?? ''),
        quietUninstallString : String(p.quietUninstallString ?? ''),
        hive : String(p.hive ?? ''),
        kind : String(p.installerKind ?? 'unknown'),
    };
    e.tags = computeTags(e, now);
    e.hay = searchText(e);
    return e;
}

/**
 * The list with the packaged apps of a `list_store_apps` answer in place of any earlier ones; the
 * registry programs keep their order.
 */
export function withStoreApps(entries, answer, now = Date.now()) {
    const apps = Array.isArray(answer) ? answer.map((p) => toEntry(p, now)) : [];
    return entries.filter((e) => !isStoreApp(e)).concat(apps);
}

/** Applies a measured size; answers whether the entry's tags changed. */
export function applyMeasuredSize(entry, bytes, now = Date.now()) {
    const b = Number(bytes) || 0;
    if (b <= 0)
        return false;
    entry.size = b / 1048576;
    entry.scanned = true;
    const before = entry.tags.join();
    entry.tags = computeTags(entry, now);
    return entry.tags.join() !== before;
}

export function inView(entry, view) { return view === 'all' || entry.tags.includes(view); }

export function tagCount(entries, tag) {
    let n = 0;
    for (const e of entries)
        if (e.tags.includes(tag))
            n++;
    return n;
}

const nameCollator = new Intl.Collator('zh');

const COMPARATORS = {
    size_desc : (a, b) => b.size - a.size,
    name_asc : (a, b) => nameCollator.compare(a.name, b.name),
    // Later dates first; "—" collates before digits and so lands after every real date.
    date_desc : (a, b) => nameCollator.compare(b.date, a.date),
};

/** A stable sorted copy; unknown sort keys fall back to the date order. */
export function sortEntries(entries, sort) {
    return entries.slice().sort(COMPARATORS[sort] ?? COMPARATORS.date_desc);
}

// Names and install dates never change in an entry, and a list is replaced, never edited in place
// (`setPrograms`): its order by either is computed once, so a search keystroke only filters. Sizes
// change as measurements arrive, so that order is computed on every call.
const STABLE_KEYS = new Set([ 'name_asc', 'date_desc' ]);
const sortedLists = new WeakMap(); // entries array → Map(sort → { length, sorted })

function sortedOnce(entries, sort) {
    let bySort = sortedLists.get(entries);
    if (!bySort) {
        bySort = new Map();
        sortedLists.set(entries, bySort);
    }
    let memo = bySort.get(sort);
    if (!memo || memo.length !== entries.length) {
        memo = {length : entries.length, sorted : sortEntries(entries, sort)};
        bySort.set(sort, memo);
    }
    return memo.sorted;
}

const sortKey = (sort) => (sort in COMPARATORS ? sort : 'date_desc');

/**
 * Entries of a view after search and sort, in display order. Filtering the sorted list gives the
 * same order as sorting the filtered one, the sort being stable.
 */
export function viewEntries(entries, {view = 'all', q = '', sort = 'date_desc'} = {}) {
    const needle = String(q).toLowerCase();
    const keep = (e) => inView(e, view) && (!needle || (e.hay ?? searchText(e)).includes(needle));
    const key = sortKey(sort);
    return STABLE_KEYS.has(key) ? sortedOnce(entries, key).filter(keep)
                                : sortEntries(entries.filter(keep), key);
}

/** The program selected after a load: first of the "all" view in the current sort, or null. */
export function firstOfAll(entries, sort) {
    if (!entries.length)
        return null;
    const key = sortKey(sort);
    return (STABLE_KEYS.has(key) ? sortedOnce(entries, key) : sortEntries(entries, key))[0].id;
}
