#!/usr/bin/env python3
"""data/icons/make_icons.py, run as the build runs it, on small SVGs.

    make_icons_test.py MAKE_ICONS.py [unittest options]

The PNGs it writes are read back by a decoder of this test's own: they
must be exactly the SVG's pixels, repeated or sampled at the pixel centres
for other sizes; an SVG with anything the script does not draw must stop
it with a message and no PNG, never give a PNG that differs from the SVG.
"""

import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SCRIPT = None  # set from the command line

R, G, B, K = (b"\xff\0\0\xff", b"\0\xff\0\xff", b"\0\0\xff\xff", b"\0\0\0\xff")
CLEAR = b"\0\0\0\0"


def svg(body, box="0 0 2 2"):
    return f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{box}">{body}</svg>'


def read_png(data):
    """The pixels of an 8-bit RGBA PNG as rows of 4-byte pixels, checking its chunks' CRCs."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, chunks = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body), f"bad CRC in {kind}"
        chunks.append((kind, body))
        pos += 12 + length
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND"
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, colour, interlace) == (8, 6, 0), "not 8-bit RGBA without interlace"
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 4 * width
    assert len(raw) == (stride + 1) * height
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            p = a + b - c
            nearest = min((abs(p - a), a), (abs(p - b), b), (abs(p - c), c), key=lambda t: t[0])[1]
            line[i] = (line[i] + (0, a, b, (a + b) // 2, nearest)[kind]) & 0xFF
        rows.append([bytes(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return rows


class MakeIcons(unittest.TestCase):
    def make(self, text, *sizes):
        """Runs the script on the SVG text; gives its result and {size: pixels} of the PNGs written."""
        with tempfile.TemporaryDirectory() as scratch:
            source = pathlib.Path(scratch) / "icon.svg"
            source.write_text(text)
            out = pathlib.Path(scratch) / "out"
            result = subprocess.run([sys.executable, SCRIPT, source, out, *map(str, sizes)],
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
            pngs = {int(p.parent.parent.name.split("x")[0]): read_png(p.read_bytes())
                    for p in out.glob("*/apps/icon.png")}
        return result, pngs

    def test_pixels_at_every_size(self):
        # Red top left, blue top right painted over a green bottom-right
        # square; the bottom left painted by nothing.
        text = svg('<rect x="0" y="0" width="1" height="1" fill="#ff0000"/>'
                   '<g fill="#00ff00"><rect x="1" y="0" width="1" height="2"/></g>'
                   '<rect x="1" y="0" width="1" height="1" fill="#0000ff"/>')
        cases = {
            2: [[R, B], [CLEAR, G]],
            4: [[R, R, B, B], [R, R, B, B], [CLEAR, CLEAR, G, G], [CLEAR, CLEAR, G, G]],
            # Three pixels over two: each takes the one under its centre.
            3: [[R, B, B], [CLEAR, G, G], [CLEAR, G, G]],
            1: [[G]],
        }
        result, pngs = self.make(text, *cases)
        self.assertEqual(result.returncode, 0, result.stderr)
        for size, expected in cases.items():
            with self.subTest(size=size):
                self.assertEqual(pngs[size], expected)

    def test_symmetric_at_every_size(self):
        # A frame one pixel wide around a 2 x 2 middle: at 6 pixels for 4
        # two of the four columns and rows widen, the same on both sides.
        text = svg('<rect x="0" y="0" width="4" height="4" fill="#000000"/>'
                   '<rect x="1" y="1" width="2" height="2" fill="#00ff00"/>', box="0 0 4 4")
        sizes = (4, 5, 6, 7, 12)
        result, pngs = self.make(text, *sizes)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(pngs[6][0], [K] * 6)
        self.assertEqual(pngs[6][2], [K, G, G, G, G, K])
        for size in sizes:
            with self.subTest(size=size):
                pixels = pngs[size]
                self.assertEqual(pixels, [row[::-1] for row in pixels])  # left to right
                self.assertEqual(pixels, pixels[::-1])                    # top to bottom

    def test_refuses_what_it_cannot_draw(self):
        cases = {
            "a circle": svg('<circle cx="1" cy="1" r="1" fill="#ff0000"/>'),
            "a path": svg('<path d="M0 0h1v1z" fill="#ff0000"/>'),
            "half a pixel": svg('<rect x="0.5" y="0" width="1" height="1" fill="#ff0000"/>'),
            "a rect past the edge": svg('<rect x="1" y="0" width="2" height="1" fill="#ff0000"/>'),
            "a colour by name": svg('<rect x="0" y="0" width="1" height="1" fill="red"/>'),
            "no fill": svg('<rect x="0" y="0" width="1" height="1"/>'),
            "an empty rect": svg('<rect x="0" y="0" width="0" height="1" fill="#ff0000"/>'),
            "a view box not at 0 0": svg("", box="1 1 2 2"),
            "a view box not square": svg("", box="0 0 2 3"),
            "no SVG": "<html/>",
            "no XML": "<svg",
        }
        for what, text in cases.items():
            with self.subTest(what):
                result, pngs = self.make(text, 16)
                self.assertEqual(result.returncode, 1)
                self.assertIn("icon.svg", result.stderr)
                self.assertEqual(pngs, {})

    def test_same_bytes_every_run(self):
        text = svg('<rect x="0" y="0" width="2" height="1" fill="#123456"/>')
        with tempfile.TemporaryDirectory() as scratch:
            source = pathlib.Path(scratch) / "icon.svg"
            source.write_text(text)
            made = []
            for run in ("a", "b"):
                subprocess.run([sys.executable, SCRIPT, source, pathlib.Path(scratch) / run, "24"], check=True,
                               stdin=subprocess.DEVNULL, timeout=60)
                made.append((pathlib.Path(scratch) / run / "24x24/apps/icon.png").read_bytes())
        self.assertEqual(made[0], made[1])


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
