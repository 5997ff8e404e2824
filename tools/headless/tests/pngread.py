# Screenshots of the headless runner read back without image libraries: the pixels of a PNG
# that `shot` wrote (8-bit RGB or RGBA, not interlaced), for key scripts that look at a screen.
import struct
import zlib


def load(path):
    """(rows, bytes per pixel): each row a bytearray of its pixels, filters undone."""
    data = open(path, 'rb').read()
    i, idat = 8, b''
    while i < len(data):
        n = struct.unpack('>I', data[i:i + 4])[0]
        kind = data[i + 4:i + 8]
        if kind == b'IHDR':
            width, height, _, colour = struct.unpack('>IIBB', data[i + 8:i + 18])
        if kind == b'IDAT':
            idat += data[i + 8:i + 8 + n]
        i += 12 + n
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    rows, prev, p = [], bytearray(width * bpp), 0
    for _ in range(height):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + width * bpp])
        p += 1 + width * bpp
        for x in range(len(line)):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return rows, bpp


def pixel(image, x, y):
    rows, bpp = image
    return tuple(rows[y][x * bpp:x * bpp + 3])


def region(image, left, top, width, height):
    """The RGB pixels of a rectangle (from the top left), row by row."""
    return [pixel(image, x, y) for y in range(top, top + height) for x in range(left, left + width)]


def luminance(path):
    """The picture's mean luminance (0-255)."""
    rows, bpp = load(path)
    total = sum(0.299 * r[x] + 0.587 * r[x + 1] + 0.114 * r[x + 2] for r in rows for x in range(0, len(r), bpp))
    return total / (len(rows) * len(rows[0]) // bpp)
