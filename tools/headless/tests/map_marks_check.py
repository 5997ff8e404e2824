# The pictures of map_marks_test.sh with their state dumps: the route's start flag beside the
# car's box, and each road name's placement box against the frame drawn around its label.
# Usage: map_marks_check.py WORK NAME... (NAME.png and NAME.txt in WORK; the first is the 3D map).
import sys

sys.path.insert(0, __file__.rsplit('/', 1)[0])
import pngread  # noqa: E402

work, names = sys.argv[1], sys.argv[2:]
FLAG = (16, 154, 82)  # the green start flag's colour in the 16-bit picture
FLAG_VIEWS = {names[0], 'flat6', 'flat7', 'flat8'}  # where no thick route of its green lies by the car


def picture(name):
    rows, bpp = pngread.load(f'{work}/{name}.png')
    return [[tuple(r[x * bpp:x * bpp + 3]) for x in range(len(r) // bpp)] for r in rows]


def boxes(name, key):
    """The dump's boxes of a key as (left, top, right, bottom) in rows from the top."""
    out = []
    for line in open(f'{work}/{name}.txt', encoding='latin-1'):
        if line.startswith(key + ' '):
            l, b, r, t = map(int, line.split()[1:])
            out.append((l, -t, r, -b))
    return out


def flag_pixel(c):
    return all(abs(c[i] - FLAG[i]) <= 12 for i in range(3))


def red(c):  # the labels' frame
    return c[0] >= 200 and c[1] <= 60 and c[2] <= 60


failures = []
for name in names:
    p = picture(name)
    height, width = len(p), len(p[0])
    if name in FLAG_VIEWS:
        # The flag's own pixels (inside a block of its colour: its banner, not a line or a dot)
        # near the car: above and right of the start under the car's centre.
        l, t, r, b = boxes(name, 'map.car')[0]
        cx, cy = (l + r) // 2, (t + b) // 2
        inner = [(x - cx, y - cy) for y in range(max(1, cy - 40), min(height - 1, cy + 40))
                 for x in range(max(1, cx - 40), min(width - 1, cx + 40))
                 if all(flag_pixel(p[y + v][x + u]) for v in (-1, 0, 1) for u in (-1, 0, 1))]
        if len(inner) < 30:
            failures.append(f'{name}: no start flag by the car ({len(inner)} pixels)')
        else:
            left, low = min(x for x, _ in inner), max(y for _, y in inner)
            print(f'{name}: the start flag from {left} px right of the start and {-low} px above it')
            if left < -3 or low > 3:
                failures.append(f'{name}: the start flag reaches {-left} px left of the start and {low} px below it')
    # A placed name's box: the label's frame on its edges (within a pixel), all round.
    for l, t, r, b in boxes(name, 'map.nameBox'):
        if l < 1 or t < 1 or r >= width - 1 or b >= height - 1:
            continue
        if any(sum(map(red, p[y][l:r + 1])) < 0.8 * (r - l + 1) for y in (t, b)):
            continue  # a road number's shield, framed in black
        for side, x in (('left', l), ('right', r)):
            frame = max(sum(red(p[y][u]) for y in range(t, b + 1)) for u in (x - 1, x, x + 1))
            if frame < 0.8 * (b - t + 1):
                failures.append(f'{name}: the box {l} {t} {r} {b} has no frame on its {side} edge')
    print(f'{name}: {len(boxes(name, "map.nameBox"))} name boxes')

print('\n'.join(failures))
sys.exit(1 if failures else 0)
