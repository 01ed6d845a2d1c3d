#!/usr/bin/python3
"""Draws the program icon (32 x 32: a framed landscape with a sun) and writes icon.cpp."""
import io
import pathlib

from PIL import Image, ImageDraw

img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
d = ImageDraw.Draw(img)
d.rectangle([1, 3, 30, 28], fill=(250, 250, 240, 255), outline=(40, 40, 60, 255), width=2)
d.rectangle([3, 5, 28, 20], fill=(120, 180, 235, 255))
d.ellipse([19, 7, 25, 13], fill=(255, 205, 40, 255))
d.polygon([(3, 20), (11, 10), (18, 20)], fill=(60, 130, 70, 255))
d.polygon([(12, 20), (19, 13), (28, 20)], fill=(40, 100, 55, 255))
d.rectangle([3, 21, 28, 26], fill=(90, 150, 60, 255))
buf = io.BytesIO()
img.save(buf, "PNG", optimize=True)
data = buf.getvalue()
lines = [", ".join(f"0x{b:02X}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]
out = pathlib.Path(__file__).with_name("icon.cpp")
out.write_text(
    "// Icon 1 of the program: a 32 x 32 PNG, drawn by make_icon.py.\n"
    '#include "resources/resources.h"\n\n'
    f"const unsigned char abIcon[] = {{\n    " + ",\n    ".join(lines) + ",\n};\n"
    f"const unsigned long cbIcon = sizeof abIcon;\n")
