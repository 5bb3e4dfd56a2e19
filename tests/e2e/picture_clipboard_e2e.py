#!/usr/bin/env python3
"""End to end: a PNG another program offers on the X11 clipboard.

On its own X server: xclip offers a 2 x 2 PNG of 16 bits a sample as
image/png, as an image viewer's copy does; the editor's "Get Picture From
Clipboard" takes it and "Get DIMGROB From Picture" writes it back. The
statement must hold the PNG's pixels as the file decoder reads them: the
high byte of each sample, and alpha 0x7FFF transparent (rounded to 8 bits it
would be 128, opaque).

    picture_clipboard_e2e.py EDITOR
"""

import os
import struct
import subprocess
import sys
import time
import zlib

from e2e_support import click, read_clipboard, run_session, stop

BUTTON7_CENTRE = (8 + 11 + 150 // 2, 80 + 81 + 24 // 2)  # "Get Picture From Clipboard", inside GroupBox3
BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"

# Red, white; black, transparent. The transparent swatch writes as #8001.
EXPECTED = "DIMGROB_P(G?, 2, 2, {#800100007FFF7C00:64h });\r\n"


def deep_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = [[(0xFFC0, 0x00C0, 0x00C0, 0xFFFF), (0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)],
            [(0x00C0, 0x00C0, 0x00C0, 0xFFFF), (0x00C0, 0x00C0, 0x00C0, 0x7FFF)]]
    data = b"".join(b"\0" + b"".join(struct.pack(">4H", *pixel) for pixel in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 16, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2

    def test(folder, start):
        png = os.path.join(folder, "deep.png")
        with open(png, "wb") as out:
            out.write(deep_png())
        env, window = start([sys.argv[1]])
        got = None
        # A click that arrives before the window takes input is lost: the
        # paste and the write are tried again, a few times at most.
        for attempt in range(3):
            # In the foreground, so that it can be ended; it serves the PNG
            # until the editor takes the clipboard over.
            offer = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png],
                                     env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                time.sleep(0.5)
                click(window, env, *BUTTON7_CENTRE)
                time.sleep(0.5)
                click(window, env, *BUTTON2_CENTRE)
                deadline = time.monotonic() + 7
                got = None
                while time.monotonic() < deadline and not got:
                    got = read_clipboard(env)
                    time.sleep(0.2)
            finally:
                stop(offer)
            if got == EXPECTED:
                print("the 16-bit PNG on the clipboard pasted with the file decoder's pixels")
                return 0
            if got and got.startswith("DIMGROB_P(G?, 2, 2, "):
                break  # pasted, but with other pixels: no retry changes that
        print("clipboard after the clicks:", repr(got), file=sys.stderr)
        print("expected:", repr(EXPECTED), file=sys.stderr)
        return 1

    return run_session(test)


if __name__ == "__main__":
    sys.exit(main())
