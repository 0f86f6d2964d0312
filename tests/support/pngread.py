"""The PNG reader of the Python checks: 8-bit grey, grey and alpha, RGB or RGBA,
not interlaced (what libpng, rsvg-convert and Chromium write here)."""
import struct
import zlib

CHANNELS = {0: 1, 4: 2, 2: 3, 6: 4}  # by PNG colour type


def paeth(a, b, c):
    """The Paeth predictor of a byte from its left, upper and upper-left neighbours."""
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, channels, rows): each row the bytes of its pixels,
    `channels` bytes a pixel. ValueError for a file that is no PNG or of a
    kind not read here."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if header is None:
        raise ValueError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = CHANNELS.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: PNG of depth {depth}, colour type {colour}, interlace {interlace} not read here")
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def grey_rows(rows, channels):
    """Each pixel's grey level 0-255: the mean of its colours, alpha left out."""
    colours = 3 if channels >= 3 else 1
    return [[sum(row[x:x + colours]) // colours for x in range(0, len(row), channels)] for row in rows]
