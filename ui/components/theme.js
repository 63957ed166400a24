// Applies the theme to the document: the user's choice from the page's settings and the system's
// colour scheme, which inside the shell the host reports (at start in the page's own markup, later
// by notice) and in a plain browser the browser's `prefers-color-scheme` stands for. The host is
// told every choice, so that the window's title bar and background follow.

import {inShell, onHostNotice, windowOp} from '../backend/api.js';
import {resolveTheme, themeWindowOp} from '../lib/theme.js';
import {data} from '../state.js';

const root = document.documentElement;
let systemDark = false;

/** Sets the palette the current choice and system scheme give. */
export function applyTheme() { root.dataset.theme = resolveTheme(data.settings.theme, systemDark); }

/** Applies the choice and passes it to the host; a host that cannot follow changes nothing here. */
export function chooseTheme(choice) {
    data.settings.theme = choice;
    applyTheme();
    tellHost();
}

/** Tells the host the choice in the page's settings. */
export function tellHost() { windowOp(themeWindowOp(data.settings.theme)).catch(() => {}); }

export function initTheme() {
    if (inShell) {
        // The host wrote both into the page before it was shown, so the first paint is right.
        systemDark = root.dataset.systemTheme === 'dark';
        onHostNotice((notice, message) => {
            if (notice !== 'systemTheme')
                return;
            systemDark = message?.dark === true;
            root.dataset.systemTheme = systemDark ? 'dark' : 'light';
            applyTheme();
        });
    } else {
        const query = window.matchMedia('(prefers-color-scheme: dark)');
        systemDark = query.matches;
        query.addEventListener('change', (e) => {
            systemDark = e.matches;
            applyTheme();
        });
    }
    if (!inShell || !root.dataset.theme)
        applyTheme();
}
