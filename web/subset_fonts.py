#!/usr/bin/python3
"""Cuts the page's fonts down to the characters the game can draw.

Usage: subset_fonts.py OUT_DIR SRC_DIR FONT...

Every character of every string literal under SRC_DIR is kept, and all of
printable ASCII besides, so digits, clocks, scores and texts added later show
without a rebuild of this list. Each FONT is written to OUT_DIR under its own
name, with its hinting and its kerning table kept, so the page draws exactly
as the desktop. The OpenType layout tables go: without HarfBuzz, FreeType and
SDL_ttf read kerning from the old 'kern' table only.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)')
SIMPLE = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0'}


def unescape(body):
    def one(m):
        e = m.group(1)
        if e[0] in 'xuU':
            return chr(int(e[1:], 16))
        if e[0].isdigit() and e not in SIMPLE:
            return chr(int(e, 8))
        return SIMPLE.get(e, e)
    return ESCAPE.sub(one, body)


def source_characters(src_dir):
    chars = set()
    for top, _, files in os.walk(src_dir):
        for name in files:
            if not name.endswith(('.cpp', '.h')):
                continue
            with open(os.path.join(top, name), encoding='utf-8') as f:
                code = COMMENT.sub('', f.read())
            for m in LITERAL.finditer(code):
                chars.update(unescape(m.group(1)))
    return chars


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out_dir, src_dir, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    chars = {chr(c) for c in range(0x20, 0x7F)} | source_characters(src_dir)
    codes = sorted(ord(c) for c in chars if c.isprintable())
    os.makedirs(out_dir, exist_ok=True)
    options = subset.Options()
    options.hinting = True
    options.legacy_kern = True
    options.drop_tables += ['GDEF', 'GPOS', 'GSUB', 'MATH', 'FFTM']
    options.name_IDs = ['*']  # the licence and the font's names travel with it
    options.notdef_outline = True
    for path in fonts:
        font = TTFont(path)
        cmap = font.getBestCmap()
        missing = [c for c in codes if c not in cmap]
        if missing:
            print('subset_fonts: %s has no glyph for %s' % (
                os.path.basename(path), ' '.join('U+%04X' % c for c in missing)), file=sys.stderr)
        s = subset.Subsetter(options)
        s.populate(unicodes=codes)
        s.subset(font)
        out = os.path.join(out_dir, os.path.basename(path))
        font.save(out + '.tmp')
        os.replace(out + '.tmp', out)


if __name__ == '__main__':
    main()
