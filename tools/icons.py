"""What the icon scripts share (tools/make-icons, tools/make-ico,
tools/win-screenshots): the sizes of the program icon, listed once in
res/icons/sizes and read by the build too, where its PNGs lie, and PNG files
read and written without any library beyond Python's own. The scripts import
it as a module (`import icons`, from tools/).
"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THEME = os.path.join(ROOT, "res", "icons", "hicolor")
SOURCE = os.path.join(THEME, "scalable", "apps", "quorvel.svg")
SIZES_FILE = os.path.join(ROOT, "res", "icons", "sizes")


def _read_sizes() -> tuple[int, ...]:
    with open(SIZES_FILE, encoding="ascii") as f:
        return tuple(int(line) for line in f if line.strip())


# The sizes in pixels, in the order res/icons/sizes lists them.
SIZES = _read_sizes()


def png_path(size: int) -> str:
    return os.path.join(THEME, f"{size}x{size}", "apps", "quorvel.png")


class Image:
    def __init__(self, width: int, height: int, rgba: bytes):
        self.width, self.height, self.rgba = width, height, rgba


def _chunk(kind: bytes, data: bytes) -> bytes:
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def encode(image: Image) -> bytes:
    """An 8-bit RGBA PNG with no filter and no ancillary chunk."""
    stride = image.width * 4
    raw = bytearray()
    for y in range(image.height):
        raw.append(0)
        raw.extend(image.rgba[y * stride:(y + 1) * stride])
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def _paeth(a: int, b: int, c: int) -> int:
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data: bytes, name: str) -> Image:
    """Reads an 8-bit RGBA or RGB PNG without interlacing (what rsvg-convert
    and encode() write); anything else is refused with the file's name."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{name}: not a PNG file")
    pos, header, idat = 8, None, bytearray()
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.extend(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{name}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{name}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(bytes(idat))
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{name}: image data of the wrong length")
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise ValueError(f"{name}: unknown filter {kind} in row {y}")
        previous = line
        if channels == 4:
            out.extend(line)
        else:
            for x in range(width):
                out.extend(line[x * 3:x * 3 + 3] + b"\xff")
    return Image(width, height, bytes(out))
