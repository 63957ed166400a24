#!/usr/bin/env python3
"""Draws the application icon (mountain peaks over drifting mist on a rounded tile) and writes
resources/app.ico (16-256 px) and ui/icon.png (32 px). Standard library only.

Run from the repository root: python3 tools/make_icon.py
"""
import math
import struct
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 128, 256]
SAMPLES = 4  # supersampling per axis


def lerp(a, b, t):
    return a + (b - a) * t


def tile_alpha(x, y):
    """Coverage of the rounded tile in unit coordinates (0..1)."""
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else 0.0


def in_triangle(x, y, ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy, rx, ry):
        return (px - rx) * (qy - ry) - (qx - rx) * (py - ry)

    d1 = side(x, y, ax, ay, bx, by)
    d2 = side(x, y, bx, by, cx, cy)
    d3 = side(x, y, cx, cy, ax, ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def in_bar(x, y, x0, x1, yc, h):
    """A horizontal bar with round ends."""
    r = h / 2
    if x0 + r <= x <= x1 - r:
        return abs(y - yc) <= r
    ex = x0 + r if x < x0 + r else x1 - r
    return (x - ex) ** 2 + (y - yc) ** 2 <= r * r


def shade(x, y):
    """Colour (r, g, b, a) in 0..1 at a unit-square point."""
    if not tile_alpha(x, y):
        return (0, 0, 0, 0)
    # Tile: deep blue at the top to teal at the bottom.
    t = y
    col = (lerp(0.16, 0.05, t), lerp(0.39, 0.62, t), lerp(0.93, 0.66, t))
    white = (1.0, 1.0, 1.0)
    if in_triangle(x, y, 0.16, 0.66, 0.42, 0.26, 0.68, 0.66):
        return (*white, 1.0)
    if in_triangle(x, y, 0.44, 0.66, 0.64, 0.38, 0.86, 0.66):
        soft = tuple(lerp(c, 1.0, 0.72) for c in col)
        return (*soft, 1.0)
    if in_bar(x, y, 0.20, 0.80, 0.745, 0.065) or in_bar(x, y, 0.32, 0.70, 0.835, 0.055):
        mist = tuple(lerp(c, 1.0, 0.85) for c in col)
        return (*mist, 1.0)
    return (*col, 1.0)


def render(size):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a > 0:
                rgb = [min(255, round(c / acc[3] * 255)) for c in acc[:3]]
            else:
                rgb = [0, 0, 0]
            row += bytes(rgb + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_entry(size, rows):
    """Classic DIB entry (BGRA bottom-up plus an AND mask) for the small sizes old shells expect."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(b for px in range(size) for b in (r[px * 4 + 2], r[px * 4 + 1], r[px * 4], r[px * 4 + 3]))
                      for r in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\x00" * (mask_stride * size)
    return header + pixels + mask


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        data = png(size, rows) if size >= 64 else bmp_entry(size, rows)
        images.append((size, data))
        if size == 32:
            with open("ui/icon.png", "wb") as f:
                f.write(png(size, rows))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open("resources/app.ico", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
