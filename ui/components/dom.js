// Small DOM helpers shared by the views; they assume the frame's elements exist.

export const $ = (id) => document.getElementById(id);

/** Sets an element's text if it exists (views may be rendered before their markup is built). */
export function setText(id, text) {
    const el = $(id);
    if (el)
        el.textContent = text;
}
