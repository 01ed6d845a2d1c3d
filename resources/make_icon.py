#!/usr/bin/python3
"""Draws the program icon (a framed landscape with a sun on a 32 x 32 grid) and writes
icon.cpp (the 32 x 32 bitmap the window uses, 32 bits a pixel with alpha: the layer reads
it itself, with no image plug-in to look up at start) and desktop/icons/<n>x<n>.png, the sizes
that desktop menus and file managers ask for."""
import io
import pathlib
import struct

from PIL import Image, ImageDraw

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OVERSAMPLE = 8
here = pathlib.Path(__file__).parent


def draw(scale):
    """The icon drawn on the 32-unit grid, each unit `scale` pixels wide."""
    img = Image.new("RGBA", (32 * scale, 32 * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def box(x0, y0, x1, y1):
        return [x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1]

    def points(*pts):
        return [(x * scale, y * scale) for x, y in pts]

    d.rectangle(box(1, 3, 30, 28), fill=(250, 250, 240, 255), outline=(40, 40, 60, 255), width=2 * scale)
    d.rectangle(box(3, 5, 28, 20), fill=(120, 180, 235, 255))
    d.ellipse(box(19, 7, 25, 13), fill=(255, 205, 40, 255))
    d.polygon(points((3, 20), (11, 10), (18, 20)), fill=(60, 130, 70, 255))
    d.polygon(points((12, 20), (19, 13), (28, 20)), fill=(40, 100, 55, 255))
    d.rectangle(box(3, 21, 28, 26), fill=(90, 150, 60, 255))
    return img


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def bmp_bytes(img):
    """A bitmap file with a 40-byte header, uncompressed, rows bottom-up, pixels B G R A."""
    w, h = img.size
    rgba = img.tobytes()
    rows = [rgba[y * w * 4:(y + 1) * w * 4] for y in range(h)]
    pixels = b"".join(bytes(b for px in range(w) for b in (r[px * 4 + 2], r[px * 4 + 1], r[px * 4], r[px * 4 + 3]))
                      for r in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def write_icon_cpp(data):
    lines = [", ".join(f"0x{b:02X}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    (here / "icon.cpp").write_text(
        "// Icon 1 of the program: a 32 x 32 bitmap with alpha, drawn by make_icon.py.\n"
        '#include "resources/resources.h"\n\n'
        f"const unsigned char abIcon[] = {{\n    " + ",\n    ".join(lines) + ",\n};\n"
        f"const unsigned long cbIcon = sizeof abIcon;\n")


def write_desktop_icons():
    folder = here / "desktop" / "icons"
    folder.mkdir(parents=True, exist_ok=True)
    large = draw(256 // 32 * OVERSAMPLE)
    for size in ICON_SIZES:
        img = draw(1) if size == 32 else large.resize((size, size), Image.LANCZOS)
        (folder / f"{size}x{size}.png").write_bytes(png_bytes(img))


write_icon_cpp(bmp_bytes(draw(1)))
write_desktop_icons()
