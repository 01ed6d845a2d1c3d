#!/usr/bin/python3
"""Draws the start-up logo (40 x 40, 16 colours: a four-bladed vane on a blue disc) and writes
logo.cpp as a Windows bitmap file of 4 bits per pixel."""
import math
import pathlib
import struct

# The 16 standard colours, as red, green, blue.
STANDARD = [(0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
            (128, 128, 128), (204, 204, 204), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
            (255, 0, 255), (255, 255, 0), (255, 255, 255)]
BLACK, NAVY, GREY, LIGHT, BLUE, CYAN, RED, YELLOW, WHITE = 0, 1, 7, 8, 9, 11, 12, 14, 15
SIZE = 40


def colour(x, y):
    cx = cy = (SIZE - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 19.5:
        return WHITE
    if r > 18.2:
        return NAVY
    if r < 2.2:
        return BLACK
    angle = (math.degrees(math.atan2(dy, dx)) + 360) % 90   # four blades, one a quarter turn
    if angle < 50 and r < 16.5:
        return YELLOW if angle < 28 else RED
    return BLUE if r > 9 else CYAN


rows = []
for y in range(SIZE - 1, -1, -1):   # bottom-up
    row = bytearray()
    for x in range(0, SIZE, 2):
        row.append(colour(x, y) << 4 | colour(x + 1, y))
    row += b"\0" * ((4 - len(row) % 4) % 4)
    rows.append(bytes(row))
pixels = b"".join(rows)
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in STANDARD)
offset = 14 + 40 + len(palette)
data = (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
        + struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(pixels), 0, 0, 16, 0) + palette + pixels)
lines = [", ".join(f"0x{b:02X}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]
out = pathlib.Path(__file__).with_name("logo.cpp")
out.write_text(
    "// Bitmap 1 of the program, the start-up logo: 40 x 40 in 16 colours, drawn by make_logo.py.\n"
    '#include "resources/resources.h"\n\n'
    "const unsigned char abLogo[] = {\n    " + ",\n    ".join(lines) + ",\n};\n"
    "const unsigned long cbLogo = sizeof abLogo;\n")
