#!/usr/bin/env python3
"""End to end: the keyboard after the mouse, on a real X server.

With the focus first in the text area:
0. Ctrl+= zooms in (the text area let the key through to the menus);
1. a click on the picture, then L and a drag draw a line (the tool key
   reached the window, not the text);
2. Get DIMGROB From Picture (the focus goes to the text area), then Ctrl+Z
   takes the line back (the text had no typing of its own);
3. Ctrl+Shift+S opens the Save As dialog.
The pictures are read from the statements on the clipboard, turned into BMP
files by the converter.

    keyboard_e2e.py EDITOR CONVERTER
"""

import os
import shutil
import struct
import subprocess
import sys
import time

import e2e_support
from e2e_support import read_clipboard, run, run_session, wait_for

BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"
MEMO = (300, 470)
PICTURE = (0, 200)  # the scroll box's top left corner in the layout
ZOOM = 20           # the largest zoom, where a picture pixel takes 20 screen pixels


def screen_point(layout_x, layout_y):
    return (layout_x + e2e_support.TOOL_BAR, layout_y + e2e_support.MENU_BAR)


def pixel_point(x, y):
    """The layout point in the middle of picture pixel (x, y): at zoom 20 the
    scroll box's frame and a menu bar a few pixels taller than MENU_BAR keep
    well within the pixel."""
    return (PICTURE[0] + 2 + x * ZOOM + ZOOM // 2, PICTURE[1] + 2 + y * ZOOM + ZOOM // 2)


def xdotool(env, *args):
    run(["xdotool", *map(str, args)], env)


def move(window, env, layout):
    xdotool(env, "mousemove", "--window", window, *screen_point(*layout))


def read_bmp(path):
    """(width, height, rows of (r, g, b)) of a 24-bit BMP, top row first."""
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        row_at = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        rows.append([tuple(reversed(data[row_at + 3 * x:row_at + 3 * x + 3])) for x in range(width)])
    return width, abs(height), rows


def statement_picture(window, env, converter, folder):
    """Presses Get DIMGROB From Picture and reads the statement it put on
    the clipboard back into a picture."""
    marker = "waiting for the statement"
    subprocess.run(["xclip", "-selection", "clipboard"], input=marker.encode(), env=env, timeout=5,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = None
    for attempt in range(3):
        move(window, env, BUTTON2_CENTRE)
        xdotool(env, "click", 1)
        try:
            text = wait_for("the statement on the clipboard",
                            lambda: (lambda got: got if got and got != marker else None)(read_clipboard(env)), 7)
            break
        except RuntimeError:
            continue
    if text is None:
        raise RuntimeError("no statement came to the clipboard")
    statement = os.path.join(folder, "statement.txt")
    picture = os.path.join(folder, "picture.bmp")
    with open(statement, "w", encoding="utf-8", newline="") as out:
        out.write(text)
    converted = run([converter, "image", "-o", picture, statement], env, timeout=20)
    if converted.returncode != 0:
        raise RuntimeError("the converter refused the statement: " + converted.stderr.decode())
    return read_bmp(picture)


def black_pixels(picture):
    width, height, rows = picture
    return {(x, y) for y in range(height) for x in range(width) if rows[y][x] == (0, 0, 0)}


def main():
    editor_path, converter = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "xclip"):
        if shutil.which(tool) is None:
            print(f"missing {tool} (script/setup installs it)", file=sys.stderr)
            return 1
    return run_session(lambda folder, start: keyboard_after_mouse(folder, start, editor_path, converter))


def keyboard_after_mouse(folder, start, editor_path, converter):
    env, window = start([editor_path])

    # The focus in the text area first: a tool key would be typed there if
    # the click on the picture left it so.
    move(window, env, MEMO)
    xdotool(env, "click", 1)
    time.sleep(0.3)
    # View > Zoom In from the text area, up to the largest zoom.
    for _ in range(20 - 6):
        xdotool(env, "key", "ctrl+equal")
    time.sleep(0.3)

    # 1. Click the picture, press L, drag from (1, 1) to (8, 1).
    move(window, env, pixel_point(5, 6))
    xdotool(env, "click", 1)
    time.sleep(0.3)
    xdotool(env, "key", "l")
    time.sleep(0.3)
    move(window, env, pixel_point(1, 1))
    xdotool(env, "mousedown", 1)
    for x in range(2, 9):
        move(window, env, pixel_point(x, 1))
        time.sleep(0.05)
    xdotool(env, "mouseup", 1)
    time.sleep(0.3)
    drawn = black_pixels(statement_picture(window, env, converter, folder))
    line = {(x, 1) for x in range(1, 9)}
    if drawn != line | {(5, 6)}:
        print("after the click, L and the drag, the black pixels are", sorted(drawn), file=sys.stderr)
        return 1

    # 2. Get DIMGROB gave the text area the focus; Ctrl+Z undoes the line.
    xdotool(env, "key", "ctrl+z")
    time.sleep(0.3)
    after_undo = black_pixels(statement_picture(window, env, converter, folder))
    if after_undo != {(5, 6)}:
        print("after Ctrl+Z in the text area, the black pixels are", sorted(after_undo), file=sys.stderr)
        return 1

    # 3. Ctrl+Shift+S opens Save As.
    xdotool(env, "key", "ctrl+shift+s")
    wait_for("the Save As dialog",
             lambda: run(["xdotool", "search", "--onlyvisible", "--name", "^Save As$"], env).stdout.split(), 10)
    xdotool(env, "key", "Escape")
    print("a click gave the picture the keys, Ctrl+Z in the text area undid the line, "
          "Ctrl+Shift+S opened Save As")
    return 0


if __name__ == "__main__":
    sys.exit(main())
