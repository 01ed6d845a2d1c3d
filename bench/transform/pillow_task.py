#!/usr/bin/python3
"""One transform or reduction with Pillow, read BMP to write BMP, as a peer of lumivane-convert.

usage: pillow_task.py TASK INPUT.bmp OUTPUT.bmp [PALETTE.gif]
"""
import sys

from PIL import Image

task, source, target = sys.argv[1:4]
palette_file = sys.argv[4] if len(sys.argv) > 4 else None
im = Image.open(source)
if task == "resize50":
    im = im.resize((im.width // 2, im.height // 2), Image.NEAREST)
elif task == "resize200":
    im = im.resize((im.width * 2, im.height * 2), Image.NEAREST)
elif task == "mirror":
    im = im.transpose(Image.FLIP_LEFT_RIGHT)
elif task == "flip":
    im = im.transpose(Image.FLIP_TOP_BOTTOM)
elif task == "rotate90":
    im = im.transpose(Image.ROTATE_270)  # a quarter turn clockwise
elif task == "negate":
    im.putpalette([255 - v for v in im.getpalette()])
elif task == "mono-dither":
    im = im.convert("1")  # Floyd-Steinberg by default
elif task in ("grey16-dither", "color16", "color16-dither"):
    dither = Image.NONE if task == "color16" else Image.FLOYDSTEINBERG
    im = im.convert("RGB").quantize(palette=Image.open(palette_file), dither=dither)
else:
    sys.exit("unknown task " + task)
im.save(target)
