#!/usr/bin/env python3
"""Writes ErrorFlag.png, the 14 x 14 error mark drawn in a lamp's top-left corner.

A red pennant with a notched end on a dark pole; everything else is transparent.
Run from this folder: python3 make_errorflag.py
"""
import struct
import zlib

ART = [
    ".#............",
    ".#rrrrrrrrrrr.",
    ".#rRRRRRRRRRr.",
    ".#rRRWRRRRRRr.",
    ".#rRRWRRRRRr..",
    ".#rRRRRRRRr...",
    ".#rRRWRRRRRr..",
    ".#rRRRRRRRRRr.",
    ".#rrrrrrrrrrr.",
    ".#............",
    ".#............",
    ".#............",
    "###...........",
    "..............",
]
COLOURS = {
    ".": (0, 0, 0, 0),
    "#": (70, 70, 70, 255),
    "r": (128, 0, 0, 255),
    "R": (230, 24, 24, 255),
    "W": (255, 255, 255, 255),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    assert len(ART) == 14 and all(len(row) == 14 for row in ART)
    raw = b"".join(b"\x00" + b"".join(bytes(COLOURS[c]) for c in row) for row in ART)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", 14, 14, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open("ErrorFlag.png", "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
