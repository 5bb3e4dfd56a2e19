#!/usr/bin/env python3
"""Packs PNG pictures of an icon into one Windows .ico file.

    make_ico.py OUT.ico PNG...

Every PNG goes in as it is (an .ico may hold PNG data for each size since
Windows Vista), so the program's icon has the same pixels as the icon
theme's PNGs. The size of each comes from its PNG header; sizes must be
1 to 256 and square, and each size may appear once.
"""

import pathlib
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class IcoError(Exception):
    pass


def png_size(data, name):
    if len(data) < 24 or not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        raise IcoError(f"{name} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        raise IcoError(f"{name} is {width}x{height}; an icon's pictures are square, 1 to 256 pixels")
    return width


def ico(pictures):
    """pictures: (size, PNG bytes) pairs; returns the .ico file's bytes."""
    pictures = sorted(pictures)
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    directory = b""
    for size, data in pictures:
        # 256 is written as 0 in the one-byte width and height.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + directory + b"".join(data for _, data in pictures)


def main(argv):
    if len(argv) < 3:
        print("usage: make_ico.py OUT.ico PNG...", file=sys.stderr)
        return 2
    try:
        pictures = []
        for name in argv[2:]:
            data = pathlib.Path(name).read_bytes()
            size = png_size(data, name)
            if any(size == s for s, _ in pictures):
                raise IcoError(f"{name}: a {size}x{size} picture is already in the icon")
            pictures.append((size, data))
        pathlib.Path(argv[1]).write_bytes(ico(pictures))
    except (OSError, IcoError) as error:
        print(f"make_ico.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
