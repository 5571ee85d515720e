#!/usr/bin/env python3
"""Draws the double-size pictures from our 16-colour pixel art.

The toolbar pictures and the program icon are hand-drawn at 16 x 16 and 32 x 32. A screen at
200 % wants them twice as large; plain pixel doubling looks blocky, so every picture is doubled
with the Scale2x rule, which rounds diagonal edges but adds no colour: the result stays within the
picture's own 16 colours, with light grey C0C0C0 still the transparent one.

Run from the repository's folder after changing a picture:
    tools/double_pixel_art.py
It writes resources/icons/<name>_2x.xpm for each toolbar picture, resources/icons/velk_64.xpm,
and the PNG icons for the desktop's icon theme under resources/desktop/icons/. The theme's 48 px
icon is the doubled 32 px drawing with one line in four left out (see three_quarters).
"""

import re
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ICONS = ROOT / "resources" / "icons"
THEME = ROOT / "resources" / "desktop" / "icons"
TOOLBAR = ["new", "open", "save", "print", "cut", "copy", "paste"]
TRANSPARENT = "#C0C0C0"


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', path.read_text())
    width, height, colours, per_pixel = (int(v) for v in rows[0].split()[:4])
    palette = {}
    for row in rows[1:1 + colours]:
        palette[row[:per_pixel]] = row[per_pixel:].split()[-1].upper()
    pixels = [[palette[row[x * per_pixel:(x + 1) * per_pixel]] for x in range(width)]
              for row in rows[1 + colours:1 + colours + height]]
    return pixels


def scale2x(pixels):
    height, width = len(pixels), len(pixels[0])

    def at(x, y):
        return pixels[min(max(y, 0), height - 1)][min(max(x, 0), width - 1)]

    out = [[None] * (width * 2) for _ in range(height * 2)]
    for y in range(height):
        for x in range(width):
            e = at(x, y)
            b, d, f, h = at(x, y - 1), at(x - 1, y), at(x + 1, y), at(x, y + 1)
            if b != h and d != f:
                e0 = d if d == b else e
                e1 = f if b == f else e
                e2 = d if d == h else e
                e3 = f if h == f else e
            else:
                e0 = e1 = e2 = e3 = e
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return out


def three_quarters(pixels):
    """Leaves out one row in every four, and one column, to make 48 px of a 64 px picture.

    In each band of four the line left out is one that repeats its neighbour, so that a fill
    shrinks rather than an outline or a diagonal step; among those, the one with the least black.
    """
    def kept(lines):
        def cost(i):
            repeats = (i > 0 and lines[i] == lines[i - 1]) or (i + 1 < len(lines) and lines[i] == lines[i + 1])
            return (not repeats, lines[i].count("#000000"))
        left_out = {min(range(band, band + 4), key=cost) for band in range(0, len(lines), 4)}
        return [i for i in range(len(lines)) if i not in left_out]

    rows = kept([tuple(row) for row in pixels])
    columns = kept([tuple(row[x] for row in pixels) for x in range(len(pixels[0]))])
    return [[pixels[y][x] for x in columns] for y in rows]


def write_xpm(path, pixels):
    colours = sorted({c for row in pixels for c in row}, key=lambda c: (c != TRANSPARENT, c))
    symbols = ".abcdefghijklmnopqrstuvwxyz"
    key = {c: symbols[i] for i, c in enumerate(colours)}
    name = re.sub(r"\W", "_", path.stem) + "_xpm"
    lines = [f'"{len(pixels[0])} {len(pixels)} {len(colours)} 1",']
    lines += [f'"{key[c]} c {c}",' for c in colours]
    lines += [f'"{"".join(key[c] for c in row)}",' for row in pixels]
    lines[-1] = lines[-1].rstrip(",")
    path.write_text("/* XPM */\nstatic const char *" + name + "[] = {\n" + "\n".join(lines) + "\n};\n")


def write_png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b""
    for row in pixels:
        raw += b"\0"
        for c in row:
            rgb = bytes.fromhex(c[1:])
            raw += rgb + (b"\0" if c == TRANSPARENT else b"\xff")
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    for name in TOOLBAR:
        write_xpm(ICONS / f"{name}_2x.xpm", scale2x(read_xpm(ICONS / f"{name}.xpm")))
    small, large = read_xpm(ICONS / "velk_16.xpm"), read_xpm(ICONS / "velk_32.xpm")
    write_xpm(ICONS / "velk_64.xpm", scale2x(large))
    sizes = {16: small, 32: large, 48: three_quarters(scale2x(large)), 64: scale2x(large),
             256: scale2x(scale2x(scale2x(large)))}
    for size, pixels in sizes.items():
        write_png(THEME / f"{size}x{size}" / "velk-ide.png", pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
