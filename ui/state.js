// The page's state for its lifetime: what is shown (`state`) and the lists it shows (`data`).

import {inShell} from './backend/api.js';
import {LIST_VIEWS} from './lib/programs.js';
import {defaultSettings} from './lib/settings.js';

export const state = {
    view : 'all',
    q : '',
    sort : 'date_desc',
    sel : null,
    batch : false,
    checked : new Set(),
    loChecked : new Set(),
    modal : null,
};

export const data = {
    programs : [],
    byId : new Map(),
    // A plain browser starts with the sample lists already "scanned".
    startup : {items : [], scanned : !inShell, scanning : false},
    // `error`: why the last leftover scan failed, until one succeeds.
    leftover : {groups : [], scanned : !inShell, scanning : false, error : ''},
    settings : defaultSettings(),
    disk : new Map(),
};

/** Replaces the program list and its id index together. */
export function setPrograms(entries) {
    data.programs = entries;
    data.byId = new Map(entries.map((e) => [e.id, e]));
}

export const isListView = (view) => LIST_VIEWS.includes(view);
