// Escaping of every text that reaches markup; safe for element content and quoted attribute values.

const ENTITIES = {
    '&' : '&amp;',
    '<' : '&lt;',
    '>' : '&gt;',
    '"' : '&quot;',
    "'" : '&#39;'
};

/** Any value as inert text for innerHTML, also inside single- or double-quoted attributes. */
export function esc(value) { return String(value ?? '').replace(/[&<>"']/g, (c) => ENTITIES[c]); }
