#!/usr/bin/env python3
"""End to end: a sprite of frames and layers in the real editor.

On its own X server: writes a sprite file of two frames and two layers
(the top one half transparent), starts the editor with it, gives the
picture the focus with an Alt+click (the eyedropper, which paints
nothing), steps to the next frame with "." and clicks "Get DIMGROB From
Picture": the clipboard must hold frame 1's statement exactly as the
converter writes it for that frame (with CR LF line breaks).

    sprite_e2e.py EDITOR CONVERTER [--grab TOOL --screenshot OUT.png]
"""

import argparse
import os
import struct
import subprocess
import sys
import time
import zlib

from e2e_support import MENU_BAR, TOOL_BAR, read_clipboard, run, run_session

BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"
PICTURE_PIXEL = (3, 203)  # inside the picture's top left pixel
WIDTH, HEIGHT = 6, 4


def write_sprite(path):
    """Two frames, a background layer and a "Shade" layer at opacity 128,
    written as the layered sprite file's public description has it."""
    def chunk(kind, body):
        return struct.pack("<IH", 6 + len(body), kind) + body

    def layer(name, opacity):
        text = name.encode()
        return chunk(0x2004, struct.pack("<HHHHHHB3xH", 3, 0, 0, 0, 0, 0, opacity, len(text)) + text)

    def cel(index, frame, compressed):
        pixels = bytearray()
        for y in range(HEIGHT):
            for x in range(WIDTH):
                if index == 0:
                    pixels += bytes([40 * x, 60 * y, 200 - 90 * frame, 255])
                else:
                    shows = (x + y + frame) % 3 != 0
                    pixels += bytes([250, 20 * x, 10, 255 if shows else 0])
        data = zlib.compress(bytes(pixels)) if compressed else bytes(pixels)
        return chunk(0x2005, struct.pack("<HhhBHh5xHH", index, 0, 0, 255, 2 if compressed else 0, 0, WIDTH, HEIGHT)
                     + data)

    frames = b""
    for frame in range(2):
        chunks = ([layer("Background", 255), layer("Shade", 128)] if frame == 0 else []) + \
                 [cel(0, frame, frame == 1), cel(1, frame, True)]
        body = b"".join(chunks)
        frames += struct.pack("<IHHH2xI", 16 + len(body), 0xF1FA, len(chunks), 100, len(chunks)) + body
    header = struct.pack("<IHHHHHIH", 128 + len(frames), 0xA5E0, 2, WIDTH, HEIGHT, 32, 1, 100)
    header += bytes(128 - len(header))
    with open(path, "wb") as out:
        out.write(header + frames)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("editor")
    parser.add_argument("converter")
    parser.add_argument("--grab", help="the screen grab tool")
    parser.add_argument("--screenshot", help="save the screen here at the end")
    options = parser.parse_args()

    def test(folder, start):
        sprite = os.path.join(folder, "walk.aseprite")
        write_sprite(sprite)
        converted = subprocess.run([options.converter, "dimgrob", "--crlf", "--frames", "1", sprite],
                                   capture_output=True, timeout=30, check=True).stdout.decode()
        expected = converted.split("\r\n", 1)[1]  # after "// walk.aseprite frame 1"
        env, window = start([options.editor, sprite])
        x, y = PICTURE_PIXEL[0] + TOOL_BAR, PICTURE_PIXEL[1] + MENU_BAR
        got = None
        for attempt in range(4):  # a click before the window takes input is lost
            run(["xdotool", "mousemove", "--window", window, str(x), str(y),
                 "keydown", "alt", "click", "1", "keyup", "alt"], env)
            time.sleep(0.3)
            run(["xdotool", "key", "--window", window, "period"], env)
            time.sleep(0.3)
            run(["xdotool", "mousemove", "--window", window, str(BUTTON2_CENTRE[0] + TOOL_BAR),
                 str(BUTTON2_CENTRE[1] + MENU_BAR), "click", "1"], env)
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                got = read_clipboard(env)
                if got:
                    break
                time.sleep(0.2)
            if got == expected:
                break
            # Back to frame 0 for the next try: "." again wraps there.
            run(["xdotool", "key", "--window", window, "period"], env)
        if options.screenshot and options.grab:
            run([options.grab, options.screenshot], env, timeout=20)
        if got != expected:
            print("clipboard:", repr(got), file=sys.stderr)
            print("expected (the converter's frame 1):", repr(expected), file=sys.stderr)
            return 1
        print("frame 1 of the sprite, stepped to with '.', gave the converter's statement")
        return 0

    return run_session(test)


if __name__ == "__main__":
    sys.exit(main())
