// Draws the 32×32 application icon (a blue tile with a white ridge and a rising sun over mist)
// and writes it as ui/icon.png. Run: node tools/make-icon.mjs
import {writeFileSync} from 'node:fs';
import {deflateSync} from 'node:zlib';

const SIZE = 32;
const SS = 8; // samples per pixel side, for smooth edges

function insideRoundRect(x, y, r) {
    const cx = Math.min(Math.max(x, r), SIZE - r);
    const cy = Math.min(Math.max(y, r), SIZE - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

// Ridge: two peaks drawn as a polyline; points below it are "mountain".
const RIDGE = [ [ 0, 25 ], [ 7, 18 ], [ 11, 21 ], [ 18, 12 ], [ 25, 19 ], [ 32, 15 ] ];
function ridgeY(x) {
    for (let i = 1; i < RIDGE.length; i++) {
        const [x0, y0] = RIDGE[i - 1];
        const [x1, y1] = RIDGE[i];
        if (x <= x1)
            return y0 + ((y1 - y0) * (x - x0)) / (x1 - x0);
    }
    return RIDGE[RIDGE.length - 1][1];
}

function shade(x, y) {
    if (!insideRoundRect(x, y, 7.5))
        return null;
    const t = y / SIZE;
    // Background: vertical gradient from #4f86ff to #1d4ed8.
    let c = [ 0x4f + (0x1d - 0x4f) * t, 0x86 + (0x4e - 0x86) * t, 0xff + (0xd8 - 0xff) * t ];
    const sun = (x - 22.5) ** 2 + (y - 9) ** 2 <= 3.6 ** 2;
    if (sun) c = [255, 226, 140];
    // The ridge stops above the tile's foot so the blue frame stays visible on white.
    if (y >= ridgeY(x) && y < 23.5) c = [255, 255, 255];
    // Two bands of mist below the ridge.
    if (y >= 23.5 && y < 25 && x >= 4 && x <= 28) c = [0xc9, 0xd9, 0xff];
    if (y >= 26.5 && y < 27.7 && x >= 9 && x <= 23) c = [0x9d, 0xbc, 0xff];
    return c;
}

const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
for (let py = 0; py < SIZE; py++) {
    raw[py * (SIZE * 4 + 1)] = 0; // filter: none
    for (let px = 0; px < SIZE; px++) {
        let r = 0, g = 0, b = 0, a = 0;
        for (let sy = 0; sy < SS; sy++) {
            for (let sx = 0; sx < SS; sx++) {
                const c = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS);
                if (!c)
                    continue;
                r += c[0];
                g += c[1];
                b += c[2];
                a++;
            }
        }
        const o = py * (SIZE * 4 + 1) + 1 + px * 4;
        raw[o] = a ? Math.round(r / a) : 0;
        raw[o + 1] = a ? Math.round(g / a) : 0;
        raw[o + 2] = a ? Math.round(b / a) : 0;
        raw[o + 3] = Math.round((255 * a) / (SS * SS));
    }
}

const CRC_TABLE = Array.from({length : 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(buf) {
    let c = 0xffffffff;
    for (const byte of buf)
        c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(body.length);
    const tb = Buffer.concat([ Buffer.from(type, 'ascii'), body ]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(tb));
    return Buffer.concat([ len, tb, crc ]);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr[8] = 8; // bit depth
ihdr[9] = 6; // RGBA
const png = Buffer.concat([
    Buffer.from([ 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a ]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, {level : 9})),
    chunk('IEND', Buffer.alloc(0)),
]);
writeFileSync(new URL('../ui/icon.png', import.meta.url), png);
console.log(`ui/icon.png: ${png.length} bytes`);
