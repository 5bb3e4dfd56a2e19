#!/usr/bin/env python3
"""End to end under wine: the Windows editor with the windows platform on
its own Xvfb.

The editor starts and shows its main window, whose Width and Height boxes
draw their numbers (read off the screen with xwd); a click paints the picture's
top left pixel black (the left pen); "Get DIMGROB From Picture" puts the
statement on the clipboard, read through wine's X11 clipboard with xclip,
which must be the 10 x 10 picture with that one black pixel; Alt+F4 closes
the window and Discard answers the unsaved-work question; the editor ends
with status 0 and its swatch colours are in the registry (wine reg query).

    editor_wine_e2e.py WINE TESSALINE_EXE

Expects WINEPREFIX and a running wineserver (script/test-windows).
"""

import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import MENU_BAR, TOOL_BAR, click, click_until_clipboard, find_window, run, start_xvfb, stop, wait_for  # noqa: E402

PICTURE_PIXEL = (10, 210)  # inside the picture, left of and below its top left corner
BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"
WHITE = "#7FFF7FFF7FFF7FFF:64h"
KEY = r"HKCU\Quorvane/Ostravel/Tilvenna\Colors"
# The Width and Height boxes in the layout (inside the first group box).
SIZE_BOXES = {"Width": (8 + 16, 8 + 29, 41, 21), "Height": (8 + 96, 8 + 29, 41, 21)}


def reg(wine, env, *args):
    return run([wine, "reg", *args], env, timeout=60)


def window_pixels(window, env):
    """The window's pixels as rows of (red, green, blue), read from an xwd
    dump (a ZPixmap of 24 or 32 bits a pixel)."""
    dump = run(["xwd", "-silent", "-id", window], env, timeout=20).stdout
    header = struct.unpack(">25I", dump[:100])
    header_size, pixmap_format, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks, ncolors = header[14:17], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise RuntimeError(f"an xwd dump of format {pixmap_format} at {bits_per_pixel} bits a pixel")
    data = dump[header_size + 12 * ncolors:]
    step, order = bits_per_pixel // 8, "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        line = data[y * bytes_per_line:(y + 1) * bytes_per_line]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], order)
            row.append(tuple(channel(value, mask) for mask in masks))
        rows.append(row)
    return rows


def text_columns(pixels, box):
    """The columns inside the box (its frame left out) holding dark pixels."""
    x, y, width, height = box
    x, y = x + TOOL_BAR, y + MENU_BAR
    columns = set()
    for row in pixels[y + 4:y + height - 4]:
        for column in range(x + 4, x + width - 4):
            if max(row[column]) < 100:
                columns.add(column)
    return columns


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    wine, editor_path = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "xclip", "xwd"):
        if shutil.which(tool) is None:
            print(f"missing {tool} (script/setup installs it)", file=sys.stderr)
            return 1

    xvfb = editor = None
    try:
        xvfb, display = start_xvfb()
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND_"))}
        env["DISPLAY"] = display
        env.pop("XAUTHORITY", None)
        # No colours from an earlier run: the ones read back are this run's.
        reg(wine, env, "delete", r"HKCU\Quorvane/Ostravel/Tilvenna", "/f")

        editor = subprocess.Popen([wine, editor_path], env=env, stdin=subprocess.DEVNULL)
        window = find_window(editor, env)
        time.sleep(1)

        # "10" in each size box: a few columns of dark pixels (a text
        # cursor alone would be one).
        pixels = window_pixels(window, env)
        for name, box in SIZE_BOXES.items():
            if len(text_columns(pixels, box)) < 3:
                print(f"the {name} box shows no number", file=sys.stderr)
                return 1

        # Paint until the statement shows the black pixel: a click before
        # the window takes input is lost.
        painted = []
        for attempt in range(4):
            click(window, env, *PICTURE_PIXEL)
            time.sleep(0.5)
            got = click_until_clipboard(window, env, *BUTTON2_CENTRE)
            if not got or not got.startswith("DIMGROB_P(G?, 10, 10, {"):
                print("clipboard after Get DIMGROB:", repr(got), file=sys.stderr)
                return 1
            # wine hands the text to X11 with LF line breaks.
            literals = got.replace("\r", "").replace("\n", "").replace(" ", "").split(",")
            painted = [l for l in literals if l.startswith("#") and l.rstrip("});") != WHITE]
            if painted:
                break
        if len(painted) != 1 or "0000" not in painted[0]:
            print("expected one literal with the painted black pixel, got:", painted, file=sys.stderr)
            return 1

        # Close; the picture is unsaved, so the question comes first.
        run(["xdotool", "windowactivate", "--sync", window], env)
        run(["xdotool", "key", "--window", window, "alt+F4"], env)
        for attempt in range(10):
            time.sleep(1)
            if editor.poll() is not None:
                break
            run(["xdotool", "key", "alt+d"], env)
        status = editor.wait(timeout=20)
        if status != 0:
            print("the editor ended with status", status, file=sys.stderr)
            return 1

        query = reg(wine, env, "query", KEY)
        text = query.stdout.decode("utf-8", "replace")
        names = [line.split()[0] for line in text.splitlines() if line.strip().startswith("panel")]
        if query.returncode != 0 or len(names) != 16:
            print("the colours in the registry:", repr(text), query.stderr.decode("utf-8", "replace"), file=sys.stderr)
            return 1
        print("the editor painted, wrote the DIMGROB_P statement, closed and left 16 colours in the registry")
        return 0
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print("end-to-end test failed:", failure, file=sys.stderr)
        return 1
    finally:
        stop(editor)
        stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
