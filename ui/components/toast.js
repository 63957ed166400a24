// Short notices at the bottom of the window. Text is always inserted as text, never as markup.

const SHOW_MS = 2200;
const REMOVE_AFTER_FADE_MS = 260;

export function toast(text) {
    const wrap = document.getElementById('toastWrap');
    if (!wrap)
        return;
    const el = document.createElement('div');
    el.className = 'toast';
    const mark = document.createElement('span');
    mark.className = 'toast-mark';
    mark.textContent = '✓';
    mark.setAttribute('aria-hidden', 'true');
    const body = document.createElement('span');
    body.textContent = String(text);
    el.append(mark, body);
    wrap.append(el);
    setTimeout(() => {
        el.classList.add('out');
        setTimeout(() => el.remove(), REMOVE_AFTER_FADE_MS);
    }, SHOW_MS);
}
