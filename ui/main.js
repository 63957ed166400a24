// Start-up of the page: wiring, the first render, the program list, then (inside the shell) the
// settings, window controls, drive information and background loading, in that order.

import {call, errText, inShell, onHostNotice} from './backend/api.js';
import {sampleLeftovers, sampleStartup} from './backend/demo-data.js';
import {demoOverrides} from './backend/demo.js';
import {initHistoryDialog} from './components/history-dialog.js';
import {confirmDialog, initModal} from './components/modal.js';
import {applyTheme, initTheme, tellHost} from './components/theme.js';
import {toast} from './components/toast.js';
import {demoFlowHooks, initFlows} from './flows/flow.js';
import {resumeRunningWork} from './flows/resumed.js';
import {firstOfAll} from './lib/programs.js';
import {perform, render} from './render.js';
import {data, state} from './state.js';
import {initBatch} from './views/batch.js';
import {initDrawer, querySystemDrive, renderDrawer} from './views/drawer.js';
import {initFrame, navigate, renderBadges, renderStatus, setupWindowControls} from './views/frame.js';
import {adoptLeftovers, initLeftover, renderLeftoverView, showScheduledScan} from './views/leftover.js';
import {adoptProgramList, initList, loadStoreApps, renderRows} from './views/list.js';
import {initLoaders} from './views/loaders.js';
import {initSettings, loadSettings} from './views/settings.js';
import {initStartup, renderStartupView} from './views/startup.js';

// After a crash of the browser's page or browser process the host loads the page anew: whatever
// flow was open is gone, and the user should know why.
onHostNotice((notice, msg) => {
    if (notice === 'reloaded') {
        toast('界面已重新加载');
    } else if (notice === 'leftovers') {
        // A scheduled scan's notification was clicked: its result, in the leftover view.
        showScheduledScan(msg?.groups);
        navigate('leftover');
    } else if (notice === 'scanLeftovers') {
        navigate('leftover');
        perform('rescan:leftover');
    }
});

window.addEventListener('unhandledrejection', (e) => {
    e.preventDefault();
    toast(`操作失败：${errText(e.reason)}`);
});

const renderEverything = () => render([ 'programs', 'startup', 'leftovers' ]);

function publishDebugHandle() {
    window.appDebug = {
        get programs() { return data.programs; },
        get leftovers() { return data.leftover.groups; },
        get startup() { return data.startup.items; },
        set startup(items) { data.startup.items = items; },
        state,
        render : {
            all : renderEverything,
            badges : renderBadges,
            rows : renderRows,
            drawer : renderDrawer,
            status : renderStatus,
            batchBar : () => render('checks'),
            startup : renderStartupView,
            leftover : renderLeftoverView,
            navigate,
        },
        confirm : confirmDialog,
        loadSettings,
        get settings() { return data.settings; },
        /** What the simulated leftover scan and forced preview answer: `scan(job)`, `preview(job)`. */
        demo : demoFlowHooks,
        /** Replaces demo answers: `demoAnswers.set('clean_leftovers', (args) => …)`. */
        demoAnswers : demoOverrides,
        /** Takes `InstalledProgram` records as `list_programs` would answer and shows them. */
        loadPrograms(list) {
            adoptProgramList(list);
            if (!data.byId.has(state.sel))
                state.sel = firstOfAll(data.programs, state.sort);
            render('programs');
        },
    };
}

async function start() {
    initTheme();
    initModal();
    initFrame();
    initList();
    initBatch();
    initDrawer();
    initFlows();
    initHistoryDialog();
    initLoaders();
    initStartup();
    initLeftover();
    initSettings();
    if (!inShell) {
        data.startup.items = sampleStartup();
        adoptLeftovers(sampleLeftovers());
        publishDebugHandle();
    }

    renderEverything();

    try {
        adoptProgramList(await call('list_programs'));
    } catch (err) {
        toast(`程序列表扫描失败：${errText(err)}`);
    }

    // The demo answers at once, so its first paint holds every source; Windows' package listing
    // takes seconds, so inside the shell it joins the list once the registry programs are shown.
    if (!inShell)
        await loadStoreApps();
    state.sel = firstOfAll(data.programs, state.sort);
    render('programs');

    if (!inShell)
        return;
    await loadSettings();
    applyTheme();
    tellHost();
    // After a crash: what the page before this one left running, shown until it ends.
    resumeRunningWork();
    setupWindowControls().catch((err) => toast(`窗口控制初始化失败：${errText(err)}`));
    querySystemDrive();
    if (data.programs.length > 0)
        perform('load');
    loadStoreApps();
}

start();
