#!/usr/bin/env python3
"""Draws a 2048 x 2048 RGBA sprite sheet of 16 x 16 cells of 128 pixels, each
a shaded disc with a little noise, with Python's zlib alone (no filter):
bench/draw-sheet.py OUTPUT.png. For timing whole exports of a large sheet."""
import random, struct, sys, zlib
side, cell = 2048, 128
rng = random.Random(7)
rows = bytearray()
for y in range(side):
    rows.append(0)
    cy = y % cell - cell / 2
    for x in range(side):
        cx = x % cell - cell / 2
        d = (cx * cx + cy * cy) ** 0.5
        if d < cell * 0.4:
            n = rng.randrange(8)
            rows += bytes((200 - int(d) + n, 120 + n, (x // cell) * 16, 255))
        else:
            rows += b"\0\0\0\0"
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
