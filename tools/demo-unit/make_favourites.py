#!/usr/bin/env python3
"""The demo unit's favourites (a:\\FavVer4.dat): no home yet, then two places in Monaco, so that
the shop demonstration, which drives from favourite 1 to favourite 2, runs out of the box.
Records of 1508 bytes: name (272), stop count (32-bit), 14 stops of type, 3 pad and a named
location (name 72, x, y in 1/100000 degree, house number 16-bit, pad)."""
import struct
import sys

EMPTY = 255


def location(name, lon, lat):
    return name.encode('latin-1').ljust(72, b'\0') + struct.pack('<iihh', round(lon * 1e5), round(lat * 1e5), -1, 0)


def favourite(name, stops):
    out = name.encode('latin-1').ljust(272, b'\0') + struct.pack('<i', len(stops))
    for street, lon, lat in stops:
        out += bytes([0, 0, 0, 0]) + location(street, lon, lat)
    out += (bytes([EMPTY, 0, 0, 0]) + bytes(84)) * (14 - len(stops))
    assert len(out) == 1508
    return out


records = [favourite('', []),
           favourite('PORT HERCULE', [('QUAI ALBERT 1ER', 7.4212, 43.7347)]),
           favourite('CASINO', [('PLACE DU CASINO', 7.4275, 43.7396)])]
with open(sys.argv[1], 'wb') as f:
    f.write(b''.join(records + [favourite('', [])] * 5))
