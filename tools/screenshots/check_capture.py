#!/usr/bin/env python3
"""The unit's screen capture (a BMP the firmware writes itself) must decode, with an
independent reader, to the pixels of the frame buffer it was taken from."""
import sys
from PIL import Image

bmp = Image.open(sys.argv[1]).convert('RGB')
png = Image.open(sys.argv[2]).convert('RGB')
if bmp.size != (320, 240) or png.size != (320, 240):
    sys.exit('sizes %s and %s' % (bmp.size, png.size))

# Readers widen 5- and 6-bit channels differently; the frame buffer holds RGB565.
def rgb565(p):
    return (p[0] >> 3, p[1] >> 2, p[2] >> 3)


differ = sum(1 for a, b in zip(bmp.getdata(), png.getdata()) if rgb565(a) != rgb565(b))
if differ:
    sys.exit('%d pixels differ' % differ)
print('capture matches the frame buffer')
