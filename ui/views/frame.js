// The frame around every view: title bar and window controls, navigation with its badges, the
// sidebar's freeable-space and drive blocks, the status bar and the keyboard shortcuts.

import {call, errText, inShell, windowOp} from '../backend/api.js';
import {$} from '../components/dom.js';
import {toast} from '../components/toast.js';
import {tagCount} from '../lib/programs.js';
import {diskTexts, freeableTexts, statusTexts} from '../lib/summary.js';
import {onRender, perform, provide, render} from '../render.js';
import {data, isListView, state} from '../state.js';

const SECTIONS = [ 'view-list', 'view-startup', 'view-leftover', 'view-settings' ];

function sectionOf(view) { return isListView(view) ? 'view-list' : `view-${view}`; }

export function renderBadges() {
    const p = data.programs;
    $('cntAll').textContent = String(p.length);
    $('cntRecent').textContent = String(tagCount(p, 'recent'));
    $('cntLarge').textContent = String(tagCount(p, 'large'));
    $('cntSystem').textContent = String(tagCount(p, 'system'));
    $('cntStore').textContent = String(tagCount(p, 'store'));
    $('cntStartup').textContent = String(data.startup.items.length);
    $('cntLeftover').textContent = String(data.leftover.groups.length);
}

export function renderFreeable() {
    const f =
        freeableTexts({groups : data.leftover.groups, programs : data.programs, checked : state.checked});
    $('freeableTotal').textContent = f.total;
    $('freeableSub').textContent = f.sub;
    const go = $('spaceGo');
    go.title = f.title;
    go.dataset.target = f.target;
}

export function renderStatus() {
    const s = statusTexts({
        view : state.view,
        programs : data.programs,
        startup : data.startup.items,
        lo : data.leftover,
        inShell,
    });
    $('sbLeft').textContent = s.left;
    $('sbRight').textContent = s.right;
    $('sbGo').hidden = !s.showGo;
    renderFreeable();
}

/** The sidebar's drive block from one `disk_info` answer. */
export function renderDrive(info) {
    const t = diskTexts(info);
    $('driveName').textContent = t.name;
    $('drivePct').textContent = `${t.pct}%`;
    $('driveBar').style.width = `${t.pct}%`;
    const used = $('driveUsed');
    used.textContent = '已用 ';
    const b = document.createElement('b');
    b.textContent = t.used;
    used.append(b);
    $('driveTotal').textContent = `共 ${t.total}`;
}

export function navigate(view) {
    state.view = view;
    for (const b of $('nav').querySelectorAll('.nav-btn')) {
        b.classList.toggle('active', b.dataset.view === view);
        if (b.dataset.view === view)
            b.setAttribute('aria-current', 'true');
        else
            b.removeAttribute('aria-current');
    }
    const list = isListView(view);
    $('toolbar').hidden = !list;
    $('detail').hidden = !list;
    const shown = sectionOf(view);
    for (const id of SECTIONS)
        $(id).hidden = id !== shown;
    if (list)
        render('rows');
    else
        perform(`enter:${view}`);
    renderStatus();
    render('checks');
    $('content').scrollTop = 0;
}

function startsDrag(target) { return !target.closest('button, #adminPill, [data-no-drag]'); }

/** Window buttons, dragging by the title bar and the elevation pill; inside the shell only. */
export async function setupWindowControls() {
    $('winMin').addEventListener('click', () => windowOp('minimize'));
    $('winMax').addEventListener('click', () => windowOp('toggleMaximize'));
    $('winClose').addEventListener('click', () => windowOp('close'));
    const bar = $('titlebar');
    bar.addEventListener('mousedown', (e) => {
        if (e.button === 0 && startsDrag(e.target))
            windowOp('startDragging');
    });
    bar.addEventListener('dblclick', (e) => {
        if (startsDrag(e.target))
            windowOp('toggleMaximize');
    });
    let elevated;
    try {
        elevated = await call('is_elevated');
    } catch {
        return; // the pill keeps its first text
    }
    const pill = $('adminPill');
    if (elevated === true) {
        pill.textContent = '管理员模式';
        return;
    }
    pill.textContent = '普通权限 · 点击提权';
    pill.title = '以管理员身份重新启动（卸载系统级程序需要）';
    pill.classList.add('clickable');
    // A control now: the keyboard reaches it and Enter or Space works it as a click does.
    pill.setAttribute('role', 'button');
    pill.tabIndex = 0;
    const restart = async () => {
        try {
            await call('restart_as_admin');
        } catch (err) {
            toast(errText(err));
        }
    };
    pill.addEventListener('click', restart);
    pill.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            restart();
        }
    });
}

function onKey(e) {
    if (!isListView(state.view))
        return;
    if (e.key === 'F5') {
        e.preventDefault();
        perform('refresh');
    } else if ((e.ctrlKey || e.metaKey) && (e.key === 'f' || e.key === 'F')) {
        e.preventDefault();
        $('q').focus();
        $('q').select();
    }
}

export function initFrame() {
    for (const change of ['programs', 'leftovers', 'startup', 'badges'])
        onRender(change, renderBadges);
    for (const change of ['programs', 'leftovers', 'startup', 'status'])
        onRender(change, renderStatus);
    onRender('checks', renderFreeable);
    onRender('drive', renderDrive);
    provide('navigate', navigate);
    $('nav').addEventListener('click', (e) => {
        const b = e.target.closest('.nav-btn');
        if (b)
            navigate(b.dataset.view);
    });
    $('spaceGo').addEventListener('click', () => {
        // Before the first update there is no target yet; the same test as the tooltip applies.
        navigate($('spaceGo').dataset.target || 'large');
    });
    $('sbGo').addEventListener('click', () => navigate('leftover'));
    document.addEventListener('keydown', onKey);
}
