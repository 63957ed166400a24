// The page's copy of the user settings: defaults and how a loaded record is laid over them. Pure.

export const DEFAULT_UPDATE_ENDPOINT = 'https://pimbelclean.example/latest.json';

export function defaultSettings() {
    return {
        autoScanLeftover : true,
        createRestorePoint : true,
        saveHistory : true,
        updateEndpoint : DEFAULT_UPDATE_ENDPOINT,
        killBeforeUninstall : true,
        forceConfirm : true,
        ignoreList : [],
        quietUninstall : false,
        quarantineBeforeClean : true,
        quarantineDays : 7,
        theme : 'light',
        minimizeToTray : false,
        autoScan : 'off',
    };
}

/** Keys of a `get_settings` answer over the defaults; a non-object answer keeps the defaults. */
export function overDefaults(answer) {
    const s = defaultSettings();
    if (answer && typeof answer === 'object' && !Array.isArray(answer)) {
        for (const key of Object.keys(s))
            if (key in answer)
                s[key] = answer[key];
    }
    return s;
}

/** Update addresses must name http or https, in any letter case. */
export function isHttpUrl(text) { return /^https?:\/\//i.test(text); }

/** The ignore-list editor's text as a list: lines (LF or CRLF) trimmed, empty and repeated ones dropped. */
export function parseIgnoreList(text) {
    const seen = new Set();
    for (const line of String(text ?? '').split(/\r?\n/)) {
        const entry = line.trim();
        if (entry)
            seen.add(entry);
    }
    return [...seen ];
}
