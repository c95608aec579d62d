#!/usr/bin/env python3
"""Writes res/quorvel.png, the program icon: a 16 x 16 film strip with
sprocket holes along its top and bottom and a red no-entry badge over its
upper-left corner. The top-right corner and the bottom row are transparent.

Edit the picture below and run this script again; the build uses the
committed PNG and does not need Python.
"""

import os
import struct
import sys
import zlib

PICTURE = [
    "..RRRR..........",
    ".RRRRRR.........",
    "RRRRRRRRKKKKKKKK",
    "RWWWWWWRKwwKKwwK",
    "RWWWWWWRKKKKKKKK",
    "RRRRRRRRKSSSSSSK",
    "KRRRRRRKKSSSSSSK",
    "KSRRRRSKKSSSSSSK",
    "KSSSSSSKKGGGGGGK",
    "KGGGGGGKKGGGGGGK",
    "KGGGGGGKKGGGGGGK",
    "KGGGGGGKKGGGGGGK",
    "KKKKKKKKKKKKKKKK",
    "KwwKKwwKKwwKKwwK",
    "KKKKKKKKKKKKKKKK",
    "................",
]

COLOURS = {  # red, green, blue, alpha
    ".": (0, 0, 0, 0),            # transparent
    "K": (24, 24, 24, 255),       # film
    "w": (224, 224, 224, 255),    # sprocket hole
    "S": (110, 170, 220, 255),    # picture: sky
    "G": (70, 140, 60, 255),      # picture: ground
    "R": (215, 20, 20, 255),      # no-entry badge
    "W": (255, 255, 255, 255),    # the badge's bar
}


def chunk(kind: bytes, data: bytes) -> bytes:
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def png(picture: list[str]) -> bytes:
    height = len(picture)
    width = len(picture[0])
    if any(len(row) != width for row in picture):
        raise ValueError("every row of the picture must have the same length")
    raw = bytearray()
    for row in picture:
        raw.append(0)  # filter: none
        for cell in row:
            raw.extend(COLOURS[cell])
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main() -> int:
    if len(PICTURE) != 16 or len(PICTURE[0]) != 16:
        raise ValueError("the icon is 16 x 16")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "res", "quorvel.png")
    with open(out, "wb") as f:
        f.write(png(PICTURE))
    print(f"wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
