#!/usr/bin/env python3
"""Writes countryoutline.inc: the outlines of the countries from the Natural Earth 1:110m
countries (public domain), each marked where traffic keeps left, for the importer's side of the
road where an extract holds no national boundary. Territories keeping left that are too small
for that scale are a 16-sided polygon round their capital from Natural Earth's cities, of the
radius given below.

    makeoutline.py NATURALEARTH_DIR > countryoutline.inc
"""
import math
import struct
import sys

# ISO 3166-1 alpha-3 codes of the countries and territories keeping left (CYN: Northern Cyprus).
LEFT = set("""ATG AIA AUS BRB BGD BMU BRN BHS BTN BWA CCK COK CXR CYP CYN DMA FJI FLK GBR GRD GGY SGS
GUY HKG IDN IRL IMN IND IOT JEY JAM JPN KEN KIR KNA CYM LCA LKA LSO MAC MSR MLT MUS MDV MWI MYS MOZ
NAM NFK NPL NRU NIU NZL PNG PAK PCN SLB SYC SGP SHN SUR SWZ TCA THA TKL TLS TON TTO TUV TZA UGA VCT
VGB VIR WSM ZAF ZMB ZWE""".split())

# Small territories by their capital: (city name, ISO code, radius in km, rough latitude, longitude).
# Hong Kong's radius stops short of Shenzhen, which keeps right.
SMALL = [("Singapore", "SGP", 25, 1.3, 103.8), ("Hong Kong", "HKG", 18, 22.3, 114.2),
         ("Valletta", "MLT", 20, 35.9, 14.5), ("Port Louis", "MUS", 35, -20.2, 57.5),
         ("Victoria", "SYC", 15, -4.6, 55.5), ("Bridgetown", "BRB", 20, 13.1, -59.6),
         ("Kingstown", "VCT", 15, 13.2, -61.2), ("Castries", "LCA", 20, 14.0, -61.0),
         ("Basseterre", "KNA", 15, 17.3, -62.7), ("Saint George's", "GRD", 15, 12.1, -61.7),
         ("Saint John's", "ATG", 15, 17.1, -61.8), ("Roseau", "DMA", 25, 15.3, -61.4),
         ("Apia", "WSM", 40, -13.8, -171.8), ("Nuku'alofa", "TON", 20, -21.1, -175.2),
         ("Tarawa", "KIR", 20, 1.3, 173.0), ("Funafuti", "TUV", 10, -8.5, 179.2)]


def dbf(path):
    b = open(path, "rb").read()
    n, hl, rl = struct.unpack("<IHH", b[4:12])
    fields, o = [], 32
    while b[o] != 0x0D:
        fields.append((b[o:o + 11].split(b"\0")[0].decode(), b[o + 16]))
        o += 32
    out = []
    for i in range(n):
        r, d, p = b[hl + i * rl + 1:hl + (i + 1) * rl], {}, 0
        for f, ln in fields:
            d[f] = r[p:p + ln].decode("utf8", "replace").strip()
            p += ln
        out.append(d)
    return out


def shp(path):
    b, o, out = open(path, "rb").read(), 100, []
    while o < len(b):
        _, words = struct.unpack(">II", b[o:o + 8])
        c = b[o + 8:o + 8 + words * 2]
        o += 8 + words * 2
        kind = struct.unpack("<i", c[:4])[0]
        if kind == 1:
            out.append([[struct.unpack("<dd", c[4:20])]])
            continue
        nparts, npts = struct.unpack("<ii", c[36:44])
        parts = list(struct.unpack("<%di" % nparts, c[44:44 + 4 * nparts])) + [npts]
        base = 44 + 4 * nparts
        pts = [struct.unpack("<dd", c[base + 16 * k:base + 16 * k + 16]) for k in range(npts)]
        out.append([pts[parts[k]:parts[k + 1]] for k in range(nparts)])
    return out


def unit(deg):
    return int(round(deg * 100000))


def main():
    d = sys.argv[1].rstrip("/") + "/"
    countries = []  # (code, [ring of (x, y)]); the small territories first: the coarse outline of
    # their neighbour may cover them (China's, Hong Kong)
    large = []
    for rec, geo in zip(dbf(d + "naturalearth_lowres.dbf"), shp(d + "naturalearth_lowres.shp")):
        code = rec["iso_a3"] if rec["iso_a3"] != "-99" else rec["name"][:3].upper()
        large.append((code, [[(unit(x), unit(y)) for x, y in ring] for ring in geo]))
    have = {c for c, _ in large}
    cities = {rec["name"]: geo[0][0] for rec, geo in
              zip(dbf(d + "naturalearth_cities.dbf"), shp(d + "naturalearth_cities.shp"))}
    for name, code, km, lat, lon in SMALL:
        assert code not in have, code
        x, y = cities[name]
        assert abs(y - lat) < 0.5 and abs(x - lon) < 0.5, name
        ring = []
        for k in range(17):
            a = 2 * math.pi * (k % 16) / 16
            ring.append((unit(x + km / (111.32 * math.cos(math.radians(y))) * math.cos(a)),
                         unit(y + km / 111.32 * math.sin(a))))
        countries.append((code, [ring]))
    countries += large
    print("// Made by makeoutline.py from the Natural Earth 1:110m countries and cities (public domain):")
    print("// the countries' outlines, in 1/100000 degree, and whether traffic keeps left. Do not edit.")
    print("// A country: its code, whether it keeps left, its first ring and number of rings; a ring:")
    print("// its first point and number of points.")
    rings, points = [], []
    print("const OutlineCountry kOutlineCountries[] = {")
    for code, geo in countries:
        print('    {"%s", %s, %d, %d},' % (code, "true" if code in LEFT else "false", len(rings), len(geo)))
        for ring in geo:
            rings.append((len(points), len(ring)))
            points.extend(ring)
    print("};")
    print("const OutlineRing kOutlineRings[] = {")
    for i in range(0, len(rings), 8):
        print("    " + " ".join("{%d, %d}," % r for r in rings[i:i + 8]))
    print("};")
    print("const int32_t kOutlinePoints[][2] = {")
    for i in range(0, len(points), 6):
        print("    " + " ".join("{%d, %d}," % p for p in points[i:i + 6]))
    print("};")


main()
