// Answers of the back end's commands while the page runs in a plain browser: sample lists,
// neutral values, and refusals for what a browser cannot pretend to do. Nothing is changed anywhere.

import {defaultSettings} from '../lib/settings.js';
import {APP_VERSION} from '../lib/summary.js';

import {
    sampleLeftovers,
    samplePrograms,
    sampleQuarantine,
    sampleStartup,
    sampleStoreApps
} from './demo-data.js';

export const DEMO_REFUSALS = {
    check_update : '浏览器演示模式下无法检查更新',
    export_diagnostics : '浏览器演示模式下不提供诊断导出',
    clear_history : '浏览器演示模式不保存卸载历史',
    set_autostart : '浏览器演示模式不修改开机启动项',
};

// Commands that would act on the system: accepted without effect; their callers add "（演示）".
const NO_EFFECT = new Set([
    'open_in_explorer',
    'reveal_in_explorer',
    'open_url',
    'open_startup_location',
    'save_settings',
    'set_startup_enabled',
    'remove_startup',
    'record_uninstall',
    'mark_history_cleaned',
    'create_restore_point',
    'restart_as_admin',
]);

const NEUTRAL = {
    list_programs : () => samplePrograms(),
    list_store_apps : () => sampleStoreApps(),
    list_startup : () => sampleStartup(),
    scan_all_leftovers : () => sampleLeftovers(),
    scan_leftovers : () => [],
    list_history : () => [],
    compute_size : () => 0,
    get_program_icon : () => null,
    is_elevated : () => true,
    get_autostart : () => false,
    disk_info : () => null,
    get_settings : () => defaultSettings(),
    app_version : () => APP_VERSION,
    list_quarantine : () => sampleQuarantine(),
    restore_quarantine : (args) =>
        (sampleQuarantine().records.find((r) => r.id === args.id)?.items ??
         []).map((it) => ({id : it.id, path : it.path, ok : true, error : '', freedKb : it.sizeKb})),
    purge_quarantine : () => [],
    clean_leftovers : (args) =>
        (Array.isArray(args.ids) ? args.ids : []).map((id) => ({id, ok : true, freedKb : 0, error : ''})),
};

/**
 * Answers put in place of the ones above, command → (args) => answer; a function that throws
 * makes the command fail with what it throws. Tests reach failures a browser cannot produce.
 */
export const demoOverrides = new Map();

/** The demo stand-in for a command call; asynchronous like the real one. */
export function demoAnswer(cmd, args = {}) {
    const override = demoOverrides.get(cmd);
    if (override) {
        try {
            return Promise.resolve(override(args));
        } catch (err) {
            return Promise.reject(err);
        }
    }
    if (cmd in DEMO_REFUSALS)
        return Promise.reject(DEMO_REFUSALS[cmd]);
    if (cmd in NEUTRAL)
        return Promise.resolve(NEUTRAL[cmd](args));
    if (NO_EFFECT.has(cmd))
        return Promise.resolve(null);
    return Promise.reject(`浏览器演示模式不支持该操作：${cmd}`);
}
