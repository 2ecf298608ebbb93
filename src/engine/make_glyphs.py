#!/usr/bin/python3
"""Turns the game's fonts into C++ data: the outlines of the glyphs it can
draw, their advances and ink extents, and the kerning pairs between them.

Usage: make_glyphs.py OUT.inc SRC_DIR REGULAR.ttf BOLD.ttf

Every character of every string literal under SRC_DIR is kept, and all of
printable ASCII besides, so digits, clocks, scores and texts added later show
without a change here. Outlines stay as the font has them, quadratic with
on-curve flags, in font units; the engine flattens them at the size drawn.
Kerning comes from the old 'kern' table, as FreeType reads it without a
shaper.
"""
import os
import re
import sys

from fontTools.ttLib import TTFont

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)")
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}


def unescape(body):
    def one(m):
        e = m.group(1)
        if e[0] in "xuU":
            return chr(int(e[1:], 16))
        if e[0].isdigit() and e not in SIMPLE:
            return chr(int(e, 8))
        return SIMPLE.get(e, e)

    return ESCAPE.sub(one, body)


def source_characters(src_dir):
    chars = set()
    for top, _, files in sorted(os.walk(src_dir)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(top, name), encoding="utf-8") as f:
                code = COMMENT.sub("", f.read())
            for m in LITERAL.finditer(code):
                chars.update(unescape(m.group(1)))
    return chars


def face(path, codes, var):
    font = TTFont(path)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    order = font.getGlyphOrder()
    missing = [c for c in codes if c not in cmap]
    if missing:
        print(
            "make_glyphs: %s has no glyph for %s"
            % (os.path.basename(path), " ".join("U+%04X" % c for c in missing)),
            file=sys.stderr,
        )
    # Glyph 0 stands for any character the font lacks, as FreeType draws it.
    names = [order[0]] + [cmap[c] for c in codes if c in cmap]
    chars = [0] + [c for c in codes if c in cmap]
    index = {}
    for i, n in enumerate(names):
        index.setdefault(n, i)
    points, flags, ends, glyphs = [], [], [], []
    for code, name in zip(chars, names):
        g = glyf[name]
        coords, cends, cflags = g.getCoordinates(glyf)
        first_point, first_end = len(points) // 2, len(ends)
        xs = [x for x, _ in coords]
        ys = [y for _, y in coords]
        for (x, y), fl in zip(coords, cflags):
            points += [int(x), int(y)]
            flags.append(1 if fl & 1 else 0)
        ends += [int(e) + 1 for e in cends]
        adv = hmtx[name][0]
        glyphs.append(
            "{%d, %d, %d, %d, %d, %d, %d, %d}"
            % (
                code,
                adv,
                min(xs) if xs else 0,
                max(xs) if xs else 0,
                min(ys) if ys else 0,
                first_point,
                first_end,
                len(cends),
            )
        )
    kerns = []
    if "kern" in font:
        for table in font["kern"].kernTables:
            for (l, r), v in table.kernTable.items():
                if l in index and r in index and index[l] != 0 and index[r] != 0 and v:
                    kerns.append((index[l], index[r], v))
    kerns = sorted(set(kerns))
    hhea, head = font["hhea"], font["head"]
    out = []
    out.append("const std::int16_t k%sPoints[] = {%s};" % (var, ",".join(map(str, points))))
    out.append("const std::uint8_t k%sOnCurve[] = {%s};" % (var, ",".join(map(str, flags))))
    out.append("const std::uint16_t k%sEnds[] = {%s};" % (var, ",".join(map(str, ends))))
    out.append("const GlyphInfo k%sGlyphs[] = {%s};" % (var, ",".join(glyphs)))
    out.append(
        "const KernPair k%sKerns[] = {%s};"
        % (var, ",".join("{%d, %d, %d}" % k for k in kerns) or "{0, 0, 0}")
    )
    out.append(
        "const FaceData k%s{%d, %d, %d, %d, k%sGlyphs, %d, k%sPoints, k%sOnCurve, "
        "k%sEnds, k%sKerns, %d};"
        % (
            var,
            head.unitsPerEm,
            hhea.ascent,
            hhea.descent,
            hhea.lineGap,
            var,
            len(glyphs),
            var,
            var,
            var,
            var,
            len(kerns),
        )
    )
    return "\n".join(out)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    out, src_dir, regular, bold = sys.argv[1:]
    chars = {chr(c) for c in range(0x20, 0x7F)} | source_characters(src_dir)
    codes = sorted(ord(c) for c in chars if c.isprintable())
    text = (
        "// Made by make_glyphs.py from %s and %s; not to be edited.\n"
        % (os.path.basename(regular), os.path.basename(bold))
        + face(regular, codes, "Regular")
        + "\n"
        + face(bold, codes, "Bold")
        + "\n"
    )
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
