#!/usr/bin/env python3
"""End to end under wine: the Windows editor with the windows platform on
its own Xvfb.

The editor starts and shows its main window; a click paints the picture's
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
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import click, click_until_clipboard, find_window, run, start_xvfb, stop, wait_for  # noqa: E402

PICTURE_PIXEL = (10, 210)  # inside the picture, left of and below its top left corner
BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"
WHITE = "#7FFF7FFF7FFF7FFF:64h"
KEY = r"HKCU\Quorvane/Ostravel/Tilvenna\Colors"


def reg(wine, env, *args):
    return run([wine, "reg", *args], env, timeout=60)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    wine, editor_path = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "xclip"):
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
