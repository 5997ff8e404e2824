# Across the white roads of a map screenshot: how much of the border's colour lies on each side of
# the white. Every vertical and horizontal cross-section that goes land, border, white (at most
# three pixels, a thin road), border, land is measured; the border is the commonest colour beside
# the white and the land the commonest beside the border. Prints, per direction of the cross-sections,
# their count and the mean of (border before the white - border after it) in pixels.
import collections
import sys

import pngread

WHITE = (255, 255, 255)


def shares(p, land, border):
    """(border, white) shares of a pixel blended from the three colours, or None."""
    a = [b - l for b, l in zip(border, land)]
    c = [w - l for w, l in zip(WHITE, land)]
    d = [q - l for q, l in zip(p, land)]
    aa, ac, cc = sum(x * x for x in a), sum(x * y for x, y in zip(a, c)), sum(x * x for x in c)
    ad, cd = sum(x * y for x, y in zip(a, d)), sum(x * y for x, y in zip(c, d))
    det = aa * cc - ac * ac
    if det == 0:
        return None
    g, w = (ad * cc - cd * ac) / det, (cd * aa - ad * ac) / det
    if max(abs(x - g * y - w * z) for x, y, z in zip(d, a, c)) > 12 or g < -0.15 or w < -0.15 or g + w > 1.15:
        return None
    return max(g, 0.0), max(w, 0.0)


def main(path, top, bottom):
    image = pngread.load(path)
    width = len(image[0][0]) // image[1]
    rows = range(top, bottom)
    # The border: the commonest colour beside the white; the land: the commonest beside the border.
    beside = collections.Counter()
    for y in rows:
        for x in range(1, width - 1):
            if pngread.pixel(image, x, y) == WHITE:
                for q in (pngread.pixel(image, x - 1, y), pngread.pixel(image, x + 1, y)):
                    if q != WHITE:
                        beside[q] += 1
    border = beside.most_common(1)[0][0]
    around = collections.Counter()
    for y in rows:
        for x in range(1, width - 1):
            if pngread.pixel(image, x, y) == border:
                for q in (pngread.pixel(image, x - 1, y), pngread.pixel(image, x + 1, y)):
                    if q not in (WHITE, border):
                        around[q] += 1
    land = around.most_common(1)[0][0]
    lines = {'vertical': [[pngread.pixel(image, x, y) for y in rows] for x in range(width)],
             'horizontal': [[pngread.pixel(image, x, y) for x in range(width)] for y in rows]}
    for name, sections in lines.items():
        found = []
        for line in sections:
            mixed = [shares(p, land, border) if p != land else (0.0, 0.0) for p in line]
            i, n = 0, len(line)
            while i < n:
                if mixed[i] is None or mixed[i][1] < 0.5:
                    i += 1
                    continue
                end = i
                while end + 1 < n and mixed[end + 1] is not None and mixed[end + 1][1] >= 0.5:
                    end += 1

                def side(j, step):
                    total = 0.0
                    while 0 <= j < n and line[j] != land:
                        if mixed[j] is None or mixed[j][1] >= 0.5:
                            return None
                        total += mixed[j][0]
                        j += step
                        if total > 4:
                            return None
                    return total if 0 <= j < n else None

                before, after = side(i - 1, -1), side(end + 1, 1)
                if before is not None and after is not None and before + after > 0.5 and end - i <= 2:
                    found.append(before - after)
                i = end + 1
        mean = sum(found) / len(found) if found else 0.0
        print('%s %d %.3f' % (name, len(found), mean))


if __name__ == '__main__':
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
