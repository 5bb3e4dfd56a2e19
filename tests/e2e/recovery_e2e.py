#!/usr/bin/env python3
"""End to end: unsaved work survives a kill.

On its own X server: starts the editor, paints a pixel, waits for the
recovery file, kills the editor with SIGKILL, starts it again, accepts the
offer to restore (Return: Yes is the default answer) and checks with
"Get DIMGROB From Picture" that the painted pixel is back. The recovery
file is named by the editor's run, not its process number. Every wait is
bounded; the editors and the X server are ended whatever happens.

    recovery_e2e.py EDITOR
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_support import (click_until_clipboard, env_for, find_window, paint_until_recovery_file, run, start_xvfb,
                         stop, wait_for)

PICTURE_PIXEL = (10, 210)  # inside the picture, left of and below its top left corner
BUTTON2_CENTRE = (320 + 241 // 2, 8 + 41 // 2)  # "Get DIMGROB From Picture"
WHITE = "#7FFF7FFF7FFF7FFF:64h"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    editor_path = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "xclip"):
        if shutil.which(tool) is None:
            print(f"missing {tool} (script/setup installs it)", file=sys.stderr)
            return 1

    xvfb = first = second = None
    runtime_dir = tempfile.mkdtemp(prefix="tessaline-e2e-")
    try:
        xvfb, display = start_xvfb()
        env = env_for(display, runtime_dir)
        state = os.path.join(env["XDG_STATE_HOME"], "tessaline")

        first = subprocess.Popen([editor_path], env=env, stdin=subprocess.DEVNULL)
        window = find_window(first, env)
        time.sleep(0.5)

        # Paint (the left pen is black) until the recovery file shows.
        recovery = paint_until_recovery_file(window, env, state, *PICTURE_PIXEL)
        if os.path.basename(recovery) == f"recovery-{first.pid}.tsr":
            print("the recovery file is named after the process:", recovery, file=sys.stderr)
            return 1
        time.sleep(0.5)  # let the write finish; it is atomic, so this is only for quiet
        first.send_signal(signal.SIGKILL)
        first.wait(timeout=10)
        # The X server drops the dead editor's window once it sees the
        # connection closed; until then a search could still find it.
        wait_for("the killed editor's window to go",
                 lambda: not run(["xdotool", "search", "--onlyvisible", "--name", "Tessaline"], env).stdout.split(), 10)

        second = subprocess.Popen([editor_path], env=env, stdin=subprocess.DEVNULL)
        find_window(second, env)
        # The question shows over the window; Return answers Yes. Once the
        # picture is restored, the left-over file is gone.
        for attempt in range(10):
            time.sleep(1)
            if not os.path.exists(recovery):
                break
            run(["xdotool", "key", "Return"], env)
        wait_for("the restored picture", lambda: not os.path.exists(recovery), 10)

        window = find_window(second, env)
        got = click_until_clipboard(window, env, *BUTTON2_CENTRE)
        if not got or not got.startswith("DIMGROB_P(G?, 10, 10, {"):
            print("clipboard after the click:", repr(got), file=sys.stderr)
            return 1
        literals = got.replace("\r\n", "").replace(" ", "").split(",")
        painted = [l for l in literals if l.startswith("#") and l.rstrip("});") != WHITE.replace(" ", "")]
        if len(painted) != 1 or "0000" not in painted[0]:
            print("expected one literal with the painted black pixel, got:", painted, file=sys.stderr)
            return 1
        leftovers = glob.glob(recovery + "*")
        if leftovers:
            print("left over:", leftovers, file=sys.stderr)
            return 1
        print("the painted pixel came back after SIGKILL")
        return 0
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print("end-to-end test failed:", failure, file=sys.stderr)
        return 1
    finally:
        stop(first)
        stop(second)
        stop(xvfb)
        shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
