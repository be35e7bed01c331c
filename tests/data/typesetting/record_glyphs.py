#!/usr/bin/env python3
"""Records the glyphs HarfBuzz's own hb-shape gives the lines of lines.txt.

usage: record_glyphs.py FONT.ttf > NAME.txt

Each run is shaped on its own with its direction, script and the line's
language, the rest of the line given as context (--text-before and
--text-after), its clusters moved to the line's character indices; the runs
are then put in drawn order by rule L2 of the Unicode Bidirectional Algorithm.
Prints `name<TAB>glyphs` per line, the glyphs as hb-shape --no-glyph-names
prints them. Needs hb-shape (Debian's libharfbuzz-bin); the tests never run it.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GLYPH = re.compile(r"^(\d+)=(\d+)(.*)$")


def shape(font, text, rtl, script, language, before, after):
    args = ["hb-shape", "--no-glyph-names", "--shapers=ot", "--font-funcs=ot",
            "--direction=" + ("rtl" if rtl else "ltr"), "--script=" + script, "--language=" + language]
    if before:
        args.append("--text-before=" + before)
    if after:
        args.append("--text-after=" + after)
    out = subprocess.run(args + [font, text], check=True, capture_output=True, text=True).stdout.strip()
    return out[1:-1].split("|") if out else []


def record(font, name, language, runs):
    line = "".join(text for _, _, text in runs)
    pieces, start = [], 0
    for level, script, text in runs:
        glyphs = []
        for glyph in shape(font, text, level % 2 == 1, script, language, line[:start], line[start + len(text):]):
            gid, cluster, rest = GLYPH.match(glyph).groups()
            glyphs.append("%s=%d%s" % (gid, start + int(cluster), rest))
        pieces.append((level, glyphs))
        start += len(text)
    for level in range(max(level for level, _ in pieces), 0, -1):
        i = 0
        while i < len(pieces):
            if pieces[i][0] < level:
                i += 1
                continue
            j = i
            while j < len(pieces) and pieces[j][0] >= level:
                j += 1
            pieces[i:j] = pieces[i:j][::-1]
            i = j
    glyphs = [g for _, run in pieces for g in run]
    return "%s\t[%s]" % (name, "|".join(glyphs))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    with open(os.path.join(HERE, "lines.txt"), encoding="utf-8") as f:
        for row in f:
            row = row.rstrip("\n")
            if not row or row.startswith("#"):
                continue
            fields = row.split("\t")
            runs = [(int(fields[i]), fields[i + 1], fields[i + 2]) for i in range(2, len(fields), 3)]
            print(record(sys.argv[1], fields[0], fields[1], runs))


if __name__ == "__main__":
    main()
