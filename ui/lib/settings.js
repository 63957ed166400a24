// The page's copy of the user settings: defaults and how a loaded record is laid over them. Pure.

export const DEFAULT_UPDATE_ENDPOINT = 'https://pimbelclean.example.com/latest.json';

export function defaultSettings() {
    return {
        autoScanLeftover : true,
        createRestorePoint : true,
        saveHistory : true,
        updateEndpoint : DEFAULT_UPDATE_ENDPOINT,
        killBeforeUninstall : true,
        forceConfirm : true,
        ignoreList : [],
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
