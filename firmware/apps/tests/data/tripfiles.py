#!/usr/bin/env python3
"""Writes route.dat / tripPlan.dat and geoban.dat as their layouts say, apart from the firmware's
own code, for the tests to compare with what the firmware wrote.

  tripfiles.py trip OUT [TYPE:LINE:NAME:X:Y:HOUSE:TIME:DISTANCE ...]   (14 records, the rest empty)
  tripfiles.py geoban OUT [TYPE:X1:Y1:X2:Y2 ...]
"""
import struct
import sys

RECORDS = 14


def text(s, size):
    b = s.encode('latin-1')[:size - 1]
    return b + bytes(size - len(b))


def trip_record(fields):
    kind, line, name, x, y, house, time, distance = fields.split(':')
    lines = text(line, 72) + bytes(72 * 5)
    return struct.pack('<4xB432s3x72siih2xii', int(kind), lines, text(name, 72), int(x), int(y), int(house),
                       int(time), int(distance))


def empty_record():
    return struct.pack('<4xB527x', 255)


def main():
    kind, out, items = sys.argv[1], sys.argv[2], sys.argv[3:]
    if kind == 'trip':
        data = b''.join(trip_record(f) for f in items)
        data += empty_record() * (RECORDS - len(items))
        assert len(data) == 532 * RECORDS
    elif kind == 'geoban':
        data = b''
        for f in items:
            ban, x1, y1, x2, y2 = (int(v) for v in f.split(':'))
            data += struct.pack('<106xBBB3xiiii', 1, 1, ban, x1, y1, x2, y2)
    else:
        sys.exit('unknown kind ' + kind)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
