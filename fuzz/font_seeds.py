#!/usr/bin/python3
"""Writes the seed fonts of font_fuzzer's corpus: small TrueType files drawn
here (a square, a curve, a composite of both), one whose Unicode map is format
4, one that also maps a supplementary-plane character (format 12), and a
collection. Needs fontTools (Debian: python3-fonttools).

    fuzz/font_seeds.py fuzz/corpus/font_fuzzer
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont


def square():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def curve():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.qCurveTo((50, 600), (300, 750), (550, 600), (550, 0))
    pen.closePath()
    pen.moveTo((200, 100))
    pen.lineTo((400, 100))
    pen.lineTo((300, 300))
    pen.closePath()
    return pen.glyph()


def build(path, cmap):
    order = [".notdef", "square", "curve", "both"]
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    glyphs = {".notdef": square(), "square": square(), "curve": curve()}
    pen = TTGlyphPen(glyphs)
    pen.addComponent("square", (1, 0, 0, 1, 0, 0))
    pen.addComponent("curve", (0.5, 0, 0, 0.5, 300, -20))
    glyphs["both"] = pen.glyph()
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (600, 50) for name in order})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bmp = {0x41: "square", 0x42: "curve", 0x627: "both", 0x644: "curve"}
    build(os.path.join(out, "format4.ttf"), bmp)
    build(os.path.join(out, "format12.ttf"), {**bmp, 0x1F600: "both"})
    collection = TTCollection()
    collection.fonts = [TTFont(os.path.join(out, "format4.ttf")), TTFont(os.path.join(out, "format12.ttf"))]
    collection.save(os.path.join(out, "collection.ttc"))


if __name__ == "__main__":
    main()
