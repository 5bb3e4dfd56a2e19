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
import select
import shutil
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "^Tessaline$"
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


def start_xvfb():
    """Starts Xvfb on a display it picks itself; returns (process, display)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or xvfb.poll() is not None:
            os.close(read_end)
            stop(xvfb)
            raise RuntimeError("Xvfb did not start")
        ready, _, _ = select.select([read_end], [], [], remaining)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


def run(args, env, timeout=5):
    return subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


def wait_for(what, probe, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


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
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND_"))}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir,
                   XDG_CONFIG_HOME=runtime_dir, HOME=runtime_dir)
        env.pop("XAUTHORITY", None)

        editor = subprocess.Popen([options.editor], env=env, stdin=subprocess.DEVNULL)

        def find_window():
            if editor.poll() is not None:
                raise RuntimeError(f"the editor ended early with {editor.returncode}")
            found = run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE], env)
            ids = found.stdout.split()
            return ids[0].decode() if ids else None

        window = wait_for("the editor's window", find_window, 30)
        time.sleep(0.5)  # let the first paint settle before clicking
        expected = expected_statement()

        def read_clipboard():
            out = run(["xclip", "-o", "-selection", "clipboard"], env)
            return out.stdout.decode("utf-8", "replace") if out.returncode == 0 and out.stdout else None

        # A click that arrives before the window takes input is lost: click
        # again, a few times at most, while the clipboard stays empty.
        got = None
        x, y = BUTTON2_CENTRE
        for attempt in range(3):
            run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env)
            deadline = time.monotonic() + 7
            while time.monotonic() < deadline:
                got = read_clipboard()
                if got is not None:
                    break
                time.sleep(0.2)
            if got is not None:
                break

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
