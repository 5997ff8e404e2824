# The pictures of map_3d_far_test.sh: far45.png (45 degrees, about 1 km: the ground up to the top),
# far60.png (60 degrees, world map on) and noworld.png (60 degrees far out, world map off), with
# their state dumps beside them; coast12.png, coast9.png and roads13.png the 2D map at about 40 km,
# 5 km and 80 km; step1.png ... the 3D map after each zoom-out from zoom 2.
# Usage: map_3d_far_check.py WORK HORIZON60 HORIZON_NOWORLD.
import sys

sys.path.insert(0, __file__.rsplit('/', 1)[0])
import pngread  # noqa: E402

work, horizon60, horizon_noworld = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
MAP_BOTTOM = 212  # the status bar lies below
COMPASS = 40      # the compass's square at the top right


def picture(name):
    rows, bpp = pngread.load(f'{work}/{name}.png')
    return [[tuple(r[x * bpp:x * bpp + 3]) for x in range(len(r) // bpp)] for r in rows]


def name_boxes(name):
    boxes = []
    for line in open(f'{work}/{name}.txt', encoding='latin-1'):
        if line.startswith('map.nameBox '):
            l, b, r, t = map(int, line.split()[1:])
            boxes.append((l, -t, r, -b))  # rows from the top
    return boxes


def hidden(x, y, width, boxes):
    return (x >= width - COMPASS and y < COMPASS) or any(l <= x <= r and t <= y <= b for l, t, r, b in boxes)


def minor_road(c):  # the light neutral fill of minor roads and their grey far lines
    return max(c) - min(c) <= 6 and min(c) >= 150


def sky(c):  # the sky picture: blue above, white and grey clouds
    return c[2] >= c[0] and c[2] >= c[1]


def pattern_share(p, rows):
    """Share of the pixels in the rows that differ from their right neighbour, the share the
    band's two commonest colours take and those colours (the no-map pattern: two, alternating)."""
    changes = total = 0
    counts = {}
    for y in rows:
        for x in range(len(p[y]) - COMPASS):
            counts[p[y][x]] = counts.get(p[y][x], 0) + 1
            changes += p[y][x] != p[y][x + 1]
            total += 1
    commonest = sorted(counts, key=counts.get)[-2:]
    return changes / total, sum(counts[c] for c in commonest) / total, set(commonest)


failures = []
far45 = picture('far45')
boxes = name_boxes('far45')
width = len(far45[0])
# The farther half of the ground holds the minor network, not only the main roads.
far_roads = sum(minor_road(far45[y][x]) and not hidden(x, y, width, boxes)
                for y in range(MAP_BOTTOM // 2) for x in range(width))
print(f'45 degrees: {far_roads} minor road pixels in the farther half of the ground')
if far_roads < 1200:
    failures.append(f'the farther half of the 45-degree ground holds {far_roads} minor road pixels')


def far_line_features(p, boxes):
    """Pixels of the line features' own colours in the far band of the 45-degree ground (the
    top tenth of the map, its farthest ground): the demo unit's black of the railways and the
    borders, and the grey of the footways (the minor roads' far lines are a darker grey)."""
    dark = foot = 0
    for y in range(MAP_BOTTOM // 10):
        for x in range(width):
            if hidden(x, y, width, boxes):
                continue
            dark += p[y][x] == (0, 0, 0)
            foot += p[y][x] == (189, 186, 189)  # 187 grey in 16-bit pixels
    return dark, foot


far_dark, far_foot = far_line_features(far45, boxes)
print(f'45 degrees: {far_dark} railway and border pixels, {far_foot} footway pixels in the far band')
if far_dark < 50 or far_foot < 25:
    failures.append(f'the line features stop short of the far 45-degree ground: {far_dark} dark, {far_foot} footway')

sky_colours = None
for name, horizon in (('far60', horizon60), ('noworld', horizon_noworld)):
    p = picture(name)
    if not 10 < horizon < MAP_BOTTOM // 2:
        failures.append(f'{name}: horizon row {horizon}')
        continue
    above = [p[y][x] for y in range(horizon) for x in range(width - COMPASS)]
    below = [p[y][x] for y in range(horizon + 2, horizon + 8) for x in range(width)]
    sky_above = sum(map(sky, above)) / len(above)
    # The sky picture is the same in both: its colours are not found on the ground below.
    sky_colours = sky_colours or set(above)
    ground_below = sum(c not in sky_colours for c in below) / len(below)
    print(f'{name}: sky {sky_above:.3f} of the rows above the horizon {horizon}, ground {ground_below:.3f} below')
    if sky_above < 0.99:
        failures.append(f'{name}: only {sky_above:.3f} of the rows above the horizon are sky')
    if ground_below < 0.5:
        failures.append(f'{name}: only {ground_below:.3f} of the rows below the horizon are ground')
    changes, two, colours = pattern_share(p, range(horizon + 2, horizon + 14))
    print(f'{name}: below the horizon {changes:.2f} of the pixels change to the right, two colours take {two:.2f}')
    if name == 'far60' and changes >= 0.25:
        failures.append('world map on: the far ground is patterned')
    if name == 'noworld':
        if changes < 0.4 or two < 0.85:
            failures.append('no world map: the ground beyond the card is not the no-map pattern')
        in_sky = sum(c in colours for c in above) / len(above)
        if in_sky >= 0.05:
            failures.append(f'no world map: {in_sky:.2f} of the sky is in the pattern\'s colours')



def car_box(name):
    for line in open(f'{work}/{name}.txt', encoding='latin-1'):
        if line.startswith('map.car '):
            l, b, r, t = map(int, line.split()[1:])
            return l, -t, r, -b
    return None


def sea(c):  # the water class's blue, not the grid's or the borders' grey-blue
    return c[2] - c[0] > 100 and c[2] > 200


# About 40 km: the open sea south of Monaco in the water colour, the land north of it not.
coast = picture('coast12')
left, top, right, bottom = car_box('coast12')
centre = (left + right) // 2
south = [coast[y][x] for y in range(bottom + 20, MAP_BOTTOM - 20) for x in range(centre - 20, centre + 80)]
north = [coast[y][x] for y in range(10, top - 20) for x in range(centre - 80, centre + 40)]
south_sea, north_sea = sum(map(sea, south)) / len(south), sum(map(sea, north)) / len(north)
print(f'2D at about 40 km: {south_sea:.2f} of the ground south of Monaco is sea, {north_sea:.2f} north of it')
if south_sea < 0.85:
    failures.append(f'only {south_sea:.2f} of the ground south of Monaco is sea')
if north_sea > 0.02:
    failures.append(f'{north_sea:.2f} of the land north of Monaco is sea')
# The world's sea is cut at its sectors' edges with the land as holes: no line of sea where a
# hole meets its sector's edge across the land.
lines = [x for x in range(1, len(coast[0]) - 1)
         if sum(sea(coast[y][x]) and not sea(coast[y][x - 1]) and not sea(coast[y][x + 1]) for y in range(MAP_BOTTOM)) >= 8]
print(f'2D at about 40 km: {len(lines)} columns with a line of sea across the land')
if lines:
    failures.append(f'lines of sea across the land at columns {lines}')


def commonest_sea(pixels):
    counts = {}
    for c in pixels:
        if sea(c):
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get) if counts else None


# About 5 km: the card's own sea (right of the car) and the world's sea beyond the card's box
# in one colour, no seam at the box's edge.
card = picture('coast9')
left, top, right, bottom = car_box('coast9')
card_sea = commonest_sea(card[y][x] for y in range(bottom - 20, bottom) for x in range(right, right + 30))
open_sea = commonest_sea(south)
print(f'2D at about 5 km: the card\'s sea {card_sea}, the open sea {open_sea}')
if card_sea is None or card_sea != open_sea:
    failures.append(f'the card\'s sea {card_sea} and the open sea {open_sea} differ')
# South and south-east of the car down to the status bar, the sea goes on past the card's box:
# no land under the box's edge (the card filled with land beyond its own sea) and no land of a
# coarse coast kilometres off the real one.
centre = (left + right) // 2
for name, xs in (('south', range(centre - 15, centre + 16)), ('south-east', range(centre + 60, len(card[0]) - 4))):
    band = [card[y][x] for y in range(bottom + 10, MAP_BOTTOM - 5) for x in xs]
    share = sum(map(sea, band)) / len(band)
    print(f'2D at about 5 km: {share:.2f} of the ground {name} of Monaco is sea')
    if share < 0.97:
        failures.append(f'at about 5 km only {share:.2f} of the ground {name} of Monaco is sea')

# About 80 km, where only motorways are drawn: the demo countries' motorway a line across the map,
# not rows of them 3 px apart that merge into a striped bar.
MOTORWAY = (0, 0, 206)  # the day scheme's motorway fill in 16-bit pixels


def long_runs(row, colour, length=20):
    run = best = 0
    for c in row:
        run = run + 1 if c == colour else 0
        best = max(best, run)
    return best >= length


roads = picture('roads13')
rows = [y for y in range(MAP_BOTTOM) if long_runs(roads[y], MOTORWAY)]
print(f'2D at about 80 km: motorway lines at rows {rows}')
if not rows:
    failures.append('at about 80 km no motorway is drawn')
elif len(rows) > 2 or rows[-1] - rows[0] > 1:
    failures.append(f'at about 80 km {len(rows)} motorway rows from {rows[0]} to {rows[-1]}: a striped bar')

# Zoomed out to Europe, past the world map's finest level: its sea still drawn.
europe = picture('europe17')
ground = [europe[y][x] for y in range(MAP_BOTTOM) for x in range(len(europe[0]))]
share = sum(map(sea, ground)) / len(ground)
print(f'2D over Europe: {share:.2f} of the map is sea')
if not 0.25 < share < 0.75:
    failures.append(f'over Europe {share:.2f} of the map is sea')


def field(name, key):
    for line in open(f'{work}/{name}.txt', encoding='latin-1'):
        if line.startswith(key + ' '):
            return line.split(' ', 1)[1].strip()
    return None


def sea_lines(p):
    """The longest run of isolated pixels of the water colour (at most 9 of them in the 7 x 7
    square around each, so not the sea itself), chained at up to 3 pixels apart, as its extent in
    pixels: a line of sea across the land where a hole of the sea meets its record's outline."""
    counts = {}
    for row in p[:MAP_BOTTOM]:
        for c in row:
            if sea(c):
                counts[c] = counts.get(c, 0) + 1
    water = max(counts, key=counts.get)
    w = len(p[0])
    lone = set()
    for y in range(3, MAP_BOTTOM - 3):
        for x in range(3, w - 3):
            if p[y][x] == water and not (x >= w - COMPASS and y < COMPASS) and \
                    sum(p[v][u] == water for v in range(y - 3, y + 4) for u in range(x - 3, x + 4)) <= 9:
                lone.add((x, y))
    longest = 0
    while lone:
        chain, todo = set(), [lone.pop()]
        while todo:
            x, y = todo.pop()
            chain.add((x, y))
            near = {(u, v) for (u, v) in lone if abs(u - x) <= 3 and abs(v - y) <= 3}
            lone -= near
            todo.extend(near)
        xs, ys = [x for x, _ in chain], [y for _, y in chain]
        longest = max(longest, max(xs) - min(xs), max(ys) - min(ys))
    return longest


# The 3D map a zoom step at a time: each step that changes the zoom changes the picture, and the
# key stops (the zoom stays) once a step would not.
steps, zooms = [], []
while True:
    name = f'step{len(steps) + 1}'
    try:
        steps.append(picture(name))
    except OSError:
        break
    zooms.append(int(field(name, 'map.zoom')))
print(f'3D zoom steps: {zooms}')
if len(steps) < 9:
    failures.append(f'only {len(steps)} zoom steps')
for i in range(1, len(steps)):
    if zooms[i] != zooms[i - 1] and steps[i] == steps[i - 1]:
        failures.append(f'3D zoom {zooms[i - 1]} to {zooms[i]} leaves the picture as it was')
if zooms and (zooms[-1] != zooms[-2] or zooms[-1] < 9):
    failures.append(f'the 3D zoom key does not stop at its last level: {zooms}')
# From about 5 km on: right of the car (east and south-east of Monaco) the sea, as in 2D; and no
# line of sea across the land.
for i, p in enumerate(steps):
    name = f'step{i + 1}'
    if zooms[i] < 9 or (i > 0 and zooms[i] == zooms[i - 1]):
        continue
    left, top, right, bottom = car_box(name)
    boxes = name_boxes(name)
    east = [p[y][x] for y in range(top - 20, MAP_BOTTOM) for x in range(right + 2, right + 30)
            if not hidden(x, y, width, boxes)]
    share = sum(map(sea, east)) / len(east)
    line = sea_lines(p)
    print(f'3D at zoom {zooms[i]}: {share:.2f} of the ground east of the car is sea; longest line of sea {line} px')
    if share < 0.97:
        failures.append(f'3D at zoom {zooms[i]}: only {share:.2f} of the ground east of the car is sea')
    if line > 20:
        failures.append(f'3D at zoom {zooms[i]}: a line of sea {line} px long across the land')
line = sea_lines(picture('far60'))
print(f'far60: longest line of sea {line} px')
if line > 20:
    failures.append(f'far60: a line of sea {line} px long across the land')

print('\n'.join(failures))
sys.exit(1 if failures else 0)
