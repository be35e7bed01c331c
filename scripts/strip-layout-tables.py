#!/usr/bin/env python3
"""Copies a TrueType font without its OpenType layout tables.

usage: strip-layout-tables.py IN.ttf OUT.ttf

GSUB, GPOS and GDEF are left out; every other table is copied unchanged. The
result stands for the fonts that draw Arabic only through the presentation
forms their character map holds (the typesetting tests use it).
"""
import struct
import sys

DROPPED = {b"GSUB", b"GPOS", b"GDEF"}


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def strip(font):
    version, count = struct.unpack(">IH", font[:6])
    if version not in (0x00010000, 0x74727565):
        sys.exit("not a single TrueType font")
    tables = []
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i : 28 + 16 * i])
        if tag not in DROPPED:
            tables.append((tag, font[offset : offset + length]))
    tables.sort()

    count = len(tables)
    selector = count.bit_length() - 1
    search_range = 16 << selector
    header = struct.pack(">IHHHH", version, count, search_range, selector, count * 16 - search_range)
    directory, body = b"", b""
    offset = 12 + 16 * count
    for tag, data in tables:
        if tag == b"head":
            data = data[:8] + b"\0\0\0\0" + data[12:]  # checkSumAdjustment, set below
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out = bytearray(header + directory + body)

    head = next(12 + 16 * i for i, (tag, _) in enumerate(tables) if tag == b"head")
    head_offset = struct.unpack(">I", out[head + 8 : head + 12])[0]
    out[head_offset + 8 : head_offset + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    with open(sys.argv[1], "rb") as f:
        font = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(strip(font))


if __name__ == "__main__":
    main()
