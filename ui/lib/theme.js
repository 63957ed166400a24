// The page's theme rule: the user's choice and Windows' (or the browser's) colour scheme give the
// palette shown. Pure.

/** The choices of the settings view, in their order: the stored value and its label. */
export const THEME_CHOICES = [ [ 'light', '浅色' ], [ 'dark', '深色' ], [ 'system', '跟随系统' ] ];

/** A stored choice, or "light" for anything the page does not offer. */
export function themeChoice(value) { return THEME_CHOICES.some(([ v ]) => v === value) ? value : 'light'; }

/** "light" or "dark": the choice itself, or the system's scheme when the choice follows it. */
export function resolveTheme(choice, systemDark) {
    const c = themeChoice(choice);
    if (c === 'system')
        return systemDark ? 'dark' : 'light';
    return c;
}

/** The window operation that tells the host the choice ("themeLight", "themeDark", "themeSystem"). */
export function themeWindowOp(choice) {
    const c = themeChoice(choice);
    return `theme${c[0].toUpperCase()}${c.slice(1)}`;
}
