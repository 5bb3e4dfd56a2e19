#!/usr/bin/env python3
"""Makes the PNG sizes of a pixel-art SVG icon.

    make_icons.py ICON.svg OUTDIR SIZE...

writes OUTDIR/<SIZE>x<SIZE>/apps/<ICON>.png for every SIZE, the layout of
an icon theme's folder. The SVG is a grid of pixels: only <rect> elements
(in groups or not) at whole-number places and sizes inside the viewBox,
filled with "#rrggbb" colours, each painted over the ones before it. This
script reads nothing else and stops with a message on anything it does not
know, so the PNGs never silently differ from what an SVG renderer shows.

Each size samples the grid at its pixels' centres, as the SVG's
shape-rendering="crispEdges" asks: whole multiples of the grid repeat each
pixel, and other sizes (24 for 16) keep hard edges with some pixels one
wider than the rest, chosen alike from both edges so that a symmetric
picture stays symmetric. Only the Python standard library is used; the
PNGs are the same bytes on every run.
"""

import pathlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


class IconError(Exception):
    pass


def whole_number(element, name):
    text = element.get(name, "0")
    try:
        return int(text)
    except ValueError:
        raise IconError(f"<{element.tag.removeprefix(SVG)}> {name}=\"{text}\" is not a whole number") from None


def colour(text):
    if len(text) != 7 or text[0] != "#":
        raise IconError(f"fill \"{text}\" is not a #rrggbb colour")
    try:
        return bytes.fromhex(text[1:]) + b"\xff"
    except ValueError:
        raise IconError(f"fill \"{text}\" is not a #rrggbb colour") from None


def read_grid(path):
    """The SVG's pixels: rows of RGBA bytes (4 a pixel), transparent where nothing is painted."""
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg":
        raise IconError("the root element is not <svg>")
    box = root.get("viewBox", "").split()
    if len(box) != 4 or box[:2] != ["0", "0"] or not all(v.isdigit() for v in box[2:]):
        raise IconError("the viewBox is not \"0 0 WIDTH HEIGHT\" in whole numbers")
    width, height = int(box[2]), int(box[3])
    if width != height or width == 0:
        raise IconError(f"the viewBox is {width} x {height}, not a square")
    grid = [bytearray(4 * width) for _ in range(height)]

    def paint(element, fill):
        tag = element.tag.removeprefix(SVG)
        fill = element.get("fill", fill)
        if tag in ("svg", "g"):
            for child in element:
                paint(child, fill)
            return
        if tag != "rect":
            raise IconError(f"<{tag}> is not drawn: only <rect> and <g> are")
        if fill is None:
            raise IconError("a <rect> has no fill")
        rgba = colour(fill)
        x, y = whole_number(element, "x"), whole_number(element, "y")
        w, h = whole_number(element, "width"), whole_number(element, "height")
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > width or y + h > height:
            raise IconError(f"<rect x=\"{x}\" y=\"{y}\" width=\"{w}\" height=\"{h}\"> is not inside the viewBox")
        for row in grid[y:y + h]:
            row[4 * x:4 * (x + w)] = rgba * w

    paint(root, None)
    return grid


def scaled(grid, size):
    """The grid as size x size pixels, each taking the grid pixel under its centre."""
    n = len(grid)

    def source(i):
        # The left half counts from the left edge, the right half mirrors it
        # from the right edge: rounding then widens the same pixels on both
        # sides. Whole multiples come out the same either way.
        return (2 * i + 1) * n // (2 * size) if 2 * i + 1 <= size else n - 1 - source(size - 1 - i)

    sources = [source(i) for i in range(size)]
    rows = []
    for sy in sources:
        row = grid[sy]
        rows.append(b"".join(row[4 * sx:4 * sx + 4] for sx in sources))
    return rows


def png(rows):
    """An 8-bit RGBA PNG of the rows, each stored unfiltered."""
    width, height = len(rows[0]) // 4, len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA, no interlace
    pixels = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    svg, out = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    try:
        grid = read_grid(svg)
        sizes = [int(s) for s in argv[3:]]
    except (IconError, ET.ParseError, ValueError, OSError) as e:
        print(f"make_icons.py: {svg}: {e}", file=sys.stderr)
        return 1
    for size in sizes:
        target = out / f"{size}x{size}" / "apps" / (svg.stem + ".png")
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(scaled(grid, size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
