#!/usr/bin/python3
"""Draws the program's mark and writes every icon file from it.

The mark: a white lower-case "d" followed by a dot, on a rounded square of #0071E3 with transparent
corners. The letter is built from geometric parts (a ring for the bowl, a bar for the stem, a disc
for the dot), so the result depends on no installed font. Each size is drawn on its own, with
anti-aliased edges from signed distances, and written as an 8-bit RGBA PNG with no extra chunks;
the output is byte-identical from run to run.

Run it from anywhere; it writes into the source tree, and the results are committed (the build
does not run it):
  resources/icon-images/duvrel-{16,24,32,48,64,256}.png  the executable's icon images
  icons/icon.ico        those six images as PNG entries, in that order (RT_GROUP_ICON 32512)
  icons/32x32.png, icons/128x128.png, icons/128x128@2x.png, icons/icon.icns  bundle icons
  installer/wizard.bmp  the setup's welcome and finish pages' picture (164 x 314, the mark's
                        letter in white on its blue)
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BLUE = (0x00, 0x71, 0xE3)
WHITE = (0xFF, 0xFF, 0xFF)

# Geometry in units of the icon's side (0..1, y down).
CORNER_RADIUS = 0.225
STROKE = 0.115
BOWL_OUTER = 0.205
ASCENDER_TOP = 0.255
BASELINE = 0.745
DOT_RADIUS = 0.068
DOT_GAP = 0.045
GROUP_WIDTH = 2 * BOWL_OUTER + DOT_GAP + 2 * DOT_RADIUS
BOWL_CX = (1 - GROUP_WIDTH) / 2 + BOWL_OUTER
BOWL_CY = BASELINE - BOWL_OUTER
STEM_RIGHT = BOWL_CX + BOWL_OUTER
STEM_LEFT = STEM_RIGHT - STROKE
DOT_CX = STEM_RIGHT + DOT_GAP + DOT_RADIUS
DOT_CY = BASELINE - DOT_RADIUS

ICO_SIZES = (16, 24, 32, 48, 64, 256)


def box_distance(px, py, left, top, right, bottom, radius=0.0):
    """Signed distance to an axis-aligned box with rounded corners (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def glyph_distance(px, py):
    ring_mid = BOWL_OUTER - STROKE / 2
    bowl = abs(math.hypot(px - BOWL_CX, py - BOWL_CY) - ring_mid) - STROKE / 2
    stem = box_distance(px, py, STEM_LEFT, ASCENDER_TOP, STEM_RIGHT, BASELINE)
    dot = math.hypot(px - DOT_CX, py - DOT_CY) - DOT_RADIUS
    return min(bowl, stem, dot)


def coverage(distance, pixel):
    """Area covered, from the signed distance measured in pixels (a one-pixel ramp)."""
    return min(1.0, max(0.0, 0.5 - distance / pixel))


def render(size):
    pixel = 1.0 / size
    rows = []
    for y in range(size):
        row = bytearray()
        py = (y + 0.5) * pixel
        for x in range(size):
            px = (x + 0.5) * pixel
            square = coverage(box_distance(px, py, 0, 0, 1, 1, CORNER_RADIUS), pixel)
            if square == 0:
                row += b"\0\0\0\0"
                continue
            letter = min(square, coverage(glyph_distance(px, py), pixel))
            # Colour is the mix of white and blue inside the square; alpha is the square's cover.
            mix = letter / square
            rgb = [round(w * mix + b * (1 - mix)) for w, b in zip(WHITE, BLUE)]
            row += bytes(rgb + [round(square * 255)])
        rows.append(bytes(row))
    return rows


def wizard_bitmap(width=164, height=314, mark=120, top=48):
    """A 24-bit BMP: blue, with the mark's letter, `mark` pixels across, centred `top` down."""
    pixel = 1.0 / mark
    left = (width - mark) // 2
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            px, py = (x - left + 0.5) * pixel, (y - top + 0.5) * pixel
            inside = 0 <= px <= 1 and 0 <= py <= 1
            letter = coverage(glyph_distance(px, py), pixel) if inside else 0.0
            rgb = [round(w * letter + b * (1 - letter)) for w, b in zip(WHITE, BLUE)]
            row += bytes(reversed(rgb))  # BGR
        row += b"\0" * (-len(row) % 4)
        rows.append(bytes(row))
    body = b"".join(reversed(rows))  # bottom-up
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An icon file whose entries are whole PNG files (ICONDIR, entries, then the data)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, blob in images:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + data


def icns(entries):
    body = b"".join(kind + struct.pack(">I", 8 + len(blob)) + blob for kind, blob in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{relative}: {len(data)} bytes")


def main():
    cache = {}

    def image(size):
        if size not in cache:
            cache[size] = png(render(size), size)
        return cache[size]

    for size in ICO_SIZES:
        write(f"resources/icon-images/duvrel-{size}.png", image(size))
    write("icons/icon.ico", ico([(s, image(s)) for s in ICO_SIZES]))
    write("icons/32x32.png", image(32))
    write("icons/128x128.png", image(128))
    write("icons/128x128@2x.png", image(256))
    write("icons/icon.icns", icns([
        (b"icp4", image(16)), (b"icp5", image(32)), (b"icp6", image(64)),
        (b"ic07", image(128)), (b"ic08", image(256)), (b"ic09", image(512)),
        (b"ic10", image(1024)), (b"ic11", image(32)), (b"ic12", image(64)),
        (b"ic13", image(256)), (b"ic14", image(512)),
    ]))
    write("installer/wizard.bmp", wizard_bitmap())


if __name__ == "__main__":
    main()
