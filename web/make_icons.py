#!/usr/bin/python3
"""Draws the page's icons and writes its web app manifest.

Usage: make_icons.py OUT_DIR SRC_DIR

The icon is the game's arena as a match opens: the first arena colour, the
centre line and ring, a green paddle on the left, a blue one on the right and
the white ball between them, in the proportions of the match scene. Colours
and sizes are read from the palette and the match's tuning under SRC_DIR, so
the icon follows the game's look. Writes icon-192.png, icon-512.png,
icon-maskable-512.png and manifest.webmanifest into OUT_DIR.
"""
import json
import math
import os
import re
import struct
import sys
import zlib

NUMBER = r"(-?[0-9.]+)f?"
COLOUR = r"\{\s*" + r"\s*,\s*".join([NUMBER] * 4) + r"\s*\}"


def read(src, name):
    with open(os.path.join(src, name), encoding="utf-8") as f:
        return f.read()


def colours(text, name):
    """Every Colour of `name` in a header: one, or a table of them."""
    m = re.search(r"\b" + name + r"\s*\{", text)
    if not m:
        sys.exit("make_icons: no %s in the headers" % name)
    depth, i = 0, m.end() - 1
    for i in range(m.end() - 1, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            break
    return [tuple(float(v) for v in c) for c in re.findall(COLOUR, text[m.end() - 1 : i + 1])]


def number(text, name):
    m = re.search(r"\b" + name + r"\s*=\s*" + NUMBER, text)
    if not m:
        sys.exit("make_icons: no %s in the headers" % name)
    return float(m.group(1))


def vec(text, name):
    m = re.search(r"\b" + name + r"\s*\{\s*" + NUMBER + r"\s*,\s*" + NUMBER, text)
    if not m:
        sys.exit("make_icons: no %s in the headers" % name)
    return float(m.group(1)), float(m.group(2))


class Look:
    def __init__(self, src):
        palette, match = read(src, "common/palette.h"), read(src, "scenes/match_tuning.h")
        geometry = read(src, "common/match_geometry.h")
        self.arena = colours(palette, "kArenaColours")[0]
        paddles = colours(palette, "kPaddleColours")
        self.left, self.right = paddles[0], paddles[1]
        self.ball = colours(match, "kBallColour")[0]
        self.line = colours(match, "kLineColour")[0]
        self.ring = colours(match, "kRingColour")[0]
        self.paddle = vec(geometry, "kPaddleSize")
        self.ball_radius = number(geometry, "kBallRadius")
        self.line_width = number(match, "kLineWidth")
        self.ring_size = number(match, "kCentreRingSize")


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance from a point to a rounded rectangle."""
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def draw(look, size, maskable):
    """RGBA rows of one icon of `size` pixels."""
    # World units to pixels: the arena's middle, 7 units of it, spans the
    # icon, or the safe circle of a maskable one (80% of it).
    span = 7.0 / (0.8 if maskable else 1.0)
    unit = size / span
    c = size / 2.0
    pw, ph = look.paddle[0] * unit, look.paddle[1] * unit
    gap = 2.6 * unit  # paddle centres from the middle
    shapes = [
        # (colour, signed distance, bounding box)
        (
            look.line,
            lambda x, y: abs(x - c) - look.line_width * unit / 2 - 0.5,
            (c - unit, 0, c + unit, size),
        ),
        (
            look.ring,
            lambda x, y: abs(math.hypot(x - c, y - c) - look.ring_size * unit / 2)
            - look.line_width * unit / 2
            - 0.5,
            (0, 0, size, size),
        ),
        (
            look.left,
            lambda x, y: rounded_box(x, y, c - gap, c - 0.5 * unit, pw / 2, ph / 2, pw / 2),
            (c - gap - pw, c - 0.5 * unit - ph, c - gap + pw, c - 0.5 * unit + ph),
        ),
        (
            look.right,
            lambda x, y: rounded_box(x, y, c + gap, c + 0.7 * unit, pw / 2, ph / 2, pw / 2),
            (c + gap - pw, c + 0.7 * unit - ph, c + gap + pw, c + 0.7 * unit + ph),
        ),
        (
            look.ball,
            lambda x, y: math.hypot(x - c - 0.9 * unit, y - c + 0.3 * unit)
            - look.ball_radius * unit,
            (c, c - unit, c + 2 * unit, c + unit),
        ),
    ]
    # The "any" icon is a rounded tile; a maskable one fills its square, the
    # launcher cuts its own shape.
    corner = 0 if maskable else size * 0.22
    pixels = []
    for j in range(size):
        row = []
        y = j + 0.5
        for i in range(size):
            x = i + 0.5
            if corner:
                tile = min(max(0.5 - rounded_box(x, y, c, c, c, c, corner), 0.0), 1.0)
            else:
                tile = 1.0
            r, g, b = look.arena[:3]
            for colour, dist, (x0, y0, x1, y1) in shapes:
                if x0 <= x <= x1 and y0 <= y <= y1:
                    cover = min(max(0.5 - dist(x, y), 0.0), 1.0) * colour[3]
                    if cover > 0:
                        r += (colour[0] - r) * cover
                        g += (colour[1] - g) * cover
                        b += (colour[2] - b) * cover
            row.append((r, g, b, tile))
        pixels.append(row)
    return pixels


def png(pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(round(min(max(v, 0.0), 1.0) * 255) for v in (r, g, b, a))

    def chunk(kind, body):
        return (
            struct.pack(">I", len(body))
            + kind
            + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        )

    h, w = len(pixels), len(pixels[0])
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )


def hex_colour(c):
    return "#" + "".join("%02x" % round(v * 255) for v in c[:3])


def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, src = sys.argv[1], sys.argv[2]
    look = Look(src)
    os.makedirs(out, exist_ok=True)
    icons = [
        ("icon-192.png", 192, False),
        ("icon-512.png", 512, False),
        ("icon-maskable-512.png", 512, True),
    ]
    for name, size, maskable in icons:
        write(os.path.join(out, name), png(draw(look, size, maskable)))
    arena = hex_colour(look.arena)
    manifest = {
        "name": "Rally",
        "short_name": "Rally",
        "description": "A two-paddle ball game for one or two players.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": arena,
        "theme_color": arena,
        "icons": [
            {
                "src": name,
                "sizes": "%dx%d" % (size, size),
                "type": "image/png",
                "purpose": "maskable" if maskable else "any",
            }
            for name, size, maskable in icons
        ],
    }
    write(
        os.path.join(out, "manifest.webmanifest"), (json.dumps(manifest, indent=2) + "\n").encode()
    )


if __name__ == "__main__":
    main()
