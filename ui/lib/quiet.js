// Unattended uninstall: which programs can run their uninstaller without its wizard. Pure; the
// back end builds the quiet commands by the same rules.

/** Installer kinds whose uninstallers have a documented quiet switch. */
export const QUIET_KINDS = new Set([ 'msi', 'inno', 'nsis', 'installshield', 'wixbundle', 'squirrel' ]);

/** Whether a quiet uninstall of the entry still shows the uninstaller's own wizard. */
export function showsWizardWhenQuiet(entry) {
    if (String(entry.quietUninstallString ?? '').trim())
        return false;
    if (entry.kind === 'msi')
        return false;
    return !(QUIET_KINDS.has(entry.kind) && String(entry.uninstallString ?? '').trim());
}

/** Jobs of a quiet batch that will still show a wizard, in order. */
export const wizardJobs = (jobs) => jobs.filter(showsWizardWhenQuiet);

export const RESTART_NOTE = '需要重启计算机以完成卸载';
