# The unit's destination files written byte by byte from their documented layouts, apart from
# the firmware's own code, for the key scripts: favourites (FavVer4.dat), recent destinations
# (Recent.dat), the trip plan (tripPlan.dat), a receiver log standing at one place and one
# following a track.
# Positions are degrees; the files keep 1/100000 degree.
import struct

RECORD_TYPE_EMPTY = 255


def location(name, lon, lat, house=-1):
    """NamedLocation, 84 bytes: name (72), x, y, house number (16 bits), pad."""
    return name.encode('latin-1')[:71].ljust(72, b'\0') + struct.pack('<iihh', round(lon * 1e5), round(lat * 1e5),
                                                                      house, 0)


def destination(kind, lines, lon, lat, house=-1):
    """DestinationRecord, 520 bytes: type, six 72-byte lines, pad to 436, NamedLocation."""
    out = bytes([kind]) + b''.join(l.encode('latin-1')[:71].ljust(72, b'\0') for l in (lines + [''] * 6)[:6])
    out = out.ljust(436, b'\0') + location(lines[0] if lines else '', lon, lat, house)
    assert len(out) == 520
    return out


def cleared_destination():
    return bytes([RECORD_TYPE_EMPTY]) + bytes(519)


def favourite(name, stops):
    """FavouriteRecord, 1508 bytes: name (272), stop count, 14 stops of type, 3 pad, location.
    stops: (type, lon, lat); no stops makes a free record."""
    out = name.encode('latin-1').ljust(272, b'\0') + struct.pack('<i', len(stops))
    for kind, lon, lat in stops:
        out += bytes([kind, 0, 0, 0]) + location('', lon, lat)
    out += (bytes([RECORD_TYPE_EMPTY, 0, 0, 0]) + bytes(84)) * (14 - len(stops))
    assert len(out) == 1508
    return out


def trip_stop(record):
    """One of the plan's 14 records, 532 bytes: 4 reserved, the destination, time, length."""
    return bytes(4) + record + struct.pack('<ii', 0, 0)


def six_stop_plan(path):
    """A trip plan of six stops, "STOP 0" to "STOP 5", in Monaco."""
    six = [trip_stop(destination(0, ['STOP %d' % i, 'MONACO'], 7.42 + 0.001 * i, 43.735)) for i in range(6)]
    open(path, 'wb').write(b''.join(six) + trip_stop(cleared_destination()) * 8)


def read_trip(path):
    """The plan's stops in use as (first line, x, y)."""
    data = open(path, 'rb').read()
    assert len(data) == 14 * 532, len(data)
    stops = []
    for i in range(14):
        r = data[i * 532 + 4:i * 532 + 524]
        line = r[1:73].split(b'\0')[0].decode('latin-1')
        if r[0] != RECORD_TYPE_EMPTY and line:
            x, y = struct.unpack_from('<ii', r, 436 + 72)
            stops.append((line, x, y))
    return stops


def _sentence(body):
    c = 0
    for ch in body:
        c ^= ord(ch)
    return "$%s*%02X\r\n" % (body, c)


def _angle(value, width):
    d = int(value)
    return "%0*d%06.3f" % (width, d, (value - d) * 60)


def fix_log(path, lon, lat, seconds=300, void=0, lost=None):
    """A receiver standing at lon, lat with a 3D fix, one fix a second (the first `void` seconds
    without a fix, and none from second `lost` on)."""
    with open(path, 'w') as f:
        for i in range(seconds):
            t = "12%02d%02d.00" % (i // 60, i % 60)
            fixed = i >= void and (lost is None or i < lost)
            f.write(_sentence("GPGGA,%s,%s,N,%s,E,%d,08,0.9,10.0,M,47.0,M,," % (t, _angle(lat, 2), _angle(lon, 3), fixed)))
            f.write(_sentence("GPGSA,A,%d,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2" % (3 if fixed else 1)))
            f.write(_sentence("GPRMC,%s,%s,%s,N,%s,E,0.0,0.0,121226,,,A" % (t, "AV"[not fixed], _angle(lat, 2), _angle(lon, 3))))


def track_log(path, fixes):
    """A receiver with a 3D fix reporting `fixes`, one a second: (lon, lat, speed m/s, course in
    degrees clockwise from north, or None for a receiver that reports none)."""
    with open(path, 'w') as f:
        for i, (lon, lat, speed, course) in enumerate(fixes):
            t = "12%02d%02d.00" % (i // 60, i % 60)
            f.write(_sentence("GPGGA,%s,%s,N,%s,E,1,08,0.9,10.0,M,47.0,M,," % (t, _angle(lat, 2), _angle(lon, 3))))
            f.write(_sentence("GPGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2"))
            f.write(_sentence("GPRMC,%s,A,%s,N,%s,E,%.1f,%s,121226,,,A" %
                              (t, _angle(lat, 2), _angle(lon, 3), speed / 0.514444,
                               "" if course is None else "%.1f" % course)))
