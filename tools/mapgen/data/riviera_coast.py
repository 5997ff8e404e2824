#!/usr/bin/env python3
"""Writes riviera_coast.txt: the land of the Riviera around the demo card, from GSHHG's full
resolution shoreline (Debian packages gmt and gmt-gshhg-full). The world map's Natural Earth
1:110m coast runs up to 8 km off the real one here, which shows at the zooms a driver uses
around the card; this finer land replaces it inside the box below.

GMT dumps the shoreline as pieces cut at its bins and at the box. The pieces are joined into
chains; a chain that ends on the box's edge goes on around the edge, land on its left, to the
next chain's start. Which side is land is asked of GMT itself.

Usage: riviera_coast.py [OUT]   (run by hand; the output is committed)
"""
import subprocess
import sys
import tempfile

WEST, SOUTH, EAST, NORTH = 6.5, 43.0, 9.0, 44.5
REGION = f'-R{WEST}/{EAST}/{SOUTH}/{NORTH}'


def gmt(*args, stdin=''):
    # GMT leaves its history file where it runs.
    return subprocess.run(['gmt', *args], input=stdin, capture_output=True, text=True, check=True,
                          cwd=tempfile.gettempdir()).stdout


def pieces():
    out, piece = [], None
    for line in gmt('coast', REGION, '-Df', '-A0/1/1', '-M', '-W').splitlines():
        if line.startswith('>'):
            piece = []
            out.append(piece)
        elif line.strip():
            x, y = map(float, line.split()[:2])
            piece.append((round(x, 7), round(y, 7)))
    return [p for p in out if len(p) >= 2]


def chains(parts):
    """Joins pieces end to start; returns closed rings and open chains."""
    parts = [list(p) for p in parts]
    joined = True
    while joined:
        joined = False
        starts = {p[0]: i for i, p in enumerate(parts) if p[0] != p[-1]}
        for i, p in enumerate(parts):
            j = starts.get(p[-1])
            if p[0] != p[-1] and j is not None and j != i:
                p.extend(parts[j][1:])
                del parts[j]
                joined = True
                break
    return [p for p in parts if p[0] == p[-1]], [p for p in parts if p[0] != p[-1]]


def on_land(points):
    kept = gmt('select', '-Df', '-Ns/k', '-fg', stdin=''.join(f'{x} {y}\n' for x, y in points))
    return {tuple(round(float(v), 7) for v in l.split()[:2]) for l in kept.splitlines() if l.strip()}


def left_probe(chain):
    """A point a few metres left of the chain's longest step."""
    a, b = max(zip(chain, chain[1:]), key=lambda s: (s[1][0] - s[0][0]) ** 2 + (s[1][1] - s[0][1]) ** 2)
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = (dx * dx + dy * dy) ** 0.5
    return (round((a[0] + b[0]) / 2 - dy / n * 2e-4, 7), round((a[1] + b[1]) / 2 + dx / n * 2e-4, 7))


def perimeter(p):
    """Position along the box's edge, anticlockwise from the south-west corner."""
    x, y = p
    w, h = EAST - WEST, NORTH - SOUTH
    if abs(y - SOUTH) < 1e-6:
        return x - WEST
    if abs(x - EAST) < 1e-6:
        return w + y - SOUTH
    if abs(y - NORTH) < 1e-6:
        return w + h + EAST - x
    if abs(x - WEST) < 1e-6:
        return 2 * w + h + NORTH - y
    raise ValueError(f'chain end {p} is not on the box')


def corners_between(a, b):
    """The box's corners passed going anticlockwise from edge position a to b."""
    w, h = EAST - WEST, NORTH - SOUTH
    corners = [(w, (EAST, SOUTH)), (w + h, (EAST, NORTH)), (2 * w + h, (WEST, NORTH)), (2 * w + 2 * h, (WEST, SOUTH))]
    total = 2 * w + 2 * h
    span = (b - a) % total
    out = []
    for at, c in sorted(corners, key=lambda c: (c[0] - a) % total):
        if 0 < (at - a) % total < span:
            out.append(c)
    return out


def land_rings(rings, open_chains):
    probes = [left_probe(c) for c in open_chains]
    land = on_land(probes)
    # Land on the left of every chain: turn those with land on the right.
    oriented = [c if probe in land else c[::-1] for c, probe in zip(open_chains, probes)]
    out, used = [], set()
    for i in range(len(oriented)):
        if i in used:
            continue
        ring, k = [], i
        while k not in used:
            used.add(k)
            chain = oriented[k]
            ring.extend(chain)
            end = perimeter(chain[-1])
            # The next chain start met going anticlockwise, land on the left.
            k = min(range(len(oriented)), key=lambda j: (perimeter(oriented[j][0]) - end) % (2 * (EAST - WEST + NORTH - SOUTH)) or 1e9)
            ring.extend(corners_between(end, perimeter(oriented[k][0])))
        out.append(ring)
    return [r for r in rings + out if len(set(r)) >= 3]


def main():
    rings, open_chains = chains(pieces())
    land = land_rings(rings, open_chains)
    path = sys.argv[1] if len(sys.argv) > 1 else __file__.rsplit('/', 1)[0] + '/riviera_coast.txt'
    with open(path, 'w') as f:
        f.write(f'# Land of the Riviera, {WEST} to {EAST} E, {SOUTH} to {NORTH} N, from GSHHG 2.3.7 (full resolution,\n'
                f'# level 1), LGPL-3+ (c) 2014 The GMT Team; written by riviera_coast.py. A ring per block.\n')
        f.write(f'box {WEST} {SOUTH} {EAST} {NORTH}\n')
        for ring in land:
            if ring[0] == ring[-1]:
                ring = ring[:-1]
            f.write(f'ring {len(ring)}\n')
            f.writelines(f'{x:.6f} {y:.6f}\n' for x, y in ring)
    print(f'{len(land)} land rings, {sum(map(len, land))} points ({len(open_chains)} chains cut by the box) -> {path}')


if __name__ == '__main__':
    main()
