#!/usr/bin/env python3
"""End to end: `tessaline FILE` opens FILE at start.

On its own X server: writes a 3 x 2 PNG, starts the editor with it, clicks
"Get DIMGROB From Picture" and checks the statement's header states the
PNG's size.

    open_file_e2e.py EDITOR
"""

import os
import struct
import sys
import zlib

from e2e_support import click_until_clipboard, run_session

BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"


def write_png(path, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([200, 30, 30, 255]) * width for _ in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2

    def test(folder, start):
        picture = os.path.join(folder, "three by two.png")
        write_png(picture, 3, 2)
        env, window = start([sys.argv[1], picture])
        got = click_until_clipboard(window, env, *BUTTON2_CENTRE)
        if not got or not got.startswith("DIMGROB_P(G?, 3, 2, {"):
            print("clipboard after the click:", repr(got), file=sys.stderr)
            return 1
        print("the picture named on the command line was opened")
        return 0

    return run_session(test)


if __name__ == "__main__":
    sys.exit(main())
