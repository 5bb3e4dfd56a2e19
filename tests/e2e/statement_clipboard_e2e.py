#!/usr/bin/env python3
"""End to end: the real editor on its own X server.

Starts Xvfb on a free display, starts the editor there, clicks
"Get DIMGROB From Picture" with xdotool and reads the X11 clipboard with
xclip: it must hold the 10 x 10 white picture's statement with a CR LF after
every line. Every wait is bounded; the editor and the X server are ended
whatever happens.

    statement_clipboard_e2e.py EDITOR [--grab TOOL --screenshot OUT.png]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_support import click_until_clipboard, env_for, find_window, run, start_xvfb, stop

BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"


def expected_statement():
    literal = "#7FFF7FFF7FFF7FFF:64h ,"  # four white pixels
    lines = [
        "DIMGROB_P(G?, 10, 10, {" + literal * 11,
        "   " + literal * 12,
        "   " + literal + literal[:-1] + "});",
    ]
    assert [len(l) for l in lines] == [276, 279, 51]
    return "".join(l + "\r\n" for l in lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("editor")
    parser.add_argument("--grab", help="the screen grab tool")
    parser.add_argument("--screenshot", help="save the screen here after the click")
    options = parser.parse_args()

    for tool in ("Xvfb", "xdotool", "xclip"):
        if shutil.which(tool) is None:
            print(f"missing {tool} (script/setup installs it)", file=sys.stderr)
            return 1

    xvfb = editor = None
    runtime_dir = tempfile.mkdtemp(prefix="tessaline-e2e-")
    try:
        xvfb, display = start_xvfb()
        env = env_for(display, runtime_dir)
        editor = subprocess.Popen([options.editor], env=env, stdin=subprocess.DEVNULL)
        window = find_window(editor, env)
        time.sleep(0.5)  # let the first paint settle before clicking
        expected = expected_statement()

        got = click_until_clipboard(window, env, *BUTTON2_CENTRE)

        if options.screenshot and options.grab:
            shape = run(["xdotool", "getwindowgeometry", "--shell", window], env).stdout.decode()
            values = dict(line.split("=", 1) for line in shape.split() if "=" in line)
            region = [values.get(k, "0") for k in ("X", "Y", "WIDTH", "HEIGHT")]
            run([options.grab, options.screenshot, *region], env, timeout=20)

        if got != expected:
            print("clipboard after the click:", repr(got), file=sys.stderr)
            print("expected:", repr(expected), file=sys.stderr)
            return 1
        print("the clipboard holds the 10 x 10 statement with CR LF line breaks")
        return 0
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print("end-to-end test failed:", failure, file=sys.stderr)
        return 1
    finally:
        stop(editor)
        stop(xvfb)
        shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
