#!/usr/bin/env python3
"""End to end: what a kill or a file-size limit must not cost.

On its own X server:
1. The settings are stored while the editor runs: Ctrl+G (View > Grid)
   reaches the settings file with no close, before a SIGKILL.
2. Undo back to the unsaved state removes the recovery file, redo writes
   it again: after paint, Ctrl+Z, Ctrl+Shift+Z and a SIGKILL, the recovery
   file holds the painted pixel.
3. Under a file-size limit (ulimit -f 1024) the recovery file of a
   1024 x 1024 picture cannot be written: the editor says so and keeps
   running, and leaves no temporary file in its state folder.
Every wait is bounded; the editors and the X server are ended whatever
happens.

    crash_e2e.py EDITOR
"""

import glob
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from e2e_support import click, env_for, find_window, paint_until_recovery_file, run, start_xvfb, stop, wait_for

PICTURE_PIXEL = (10, 210)  # inside the picture, left of and below its top left corner


def recovery_pixels(path):
    """The pixels of a recovery file (little-endian words after the
    magic, four texts, the size, the brush and the pixels' flag)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] not in (b"TSLRCV01", b"TSLRCV02"):
        raise RuntimeError(f"{path} is no recovery file")
    at = 8
    for _ in range(4):
        (n,) = struct.unpack_from("<I", data, at)
        at += 4 + n
    width, height, _brush, has_pixels = struct.unpack_from("<IIII", data, at)
    at += 16
    if not has_pixels:
        return []
    return list(struct.unpack_from(f"<{width * height}I", data, at))


def write_bmp(path, width, height):
    """A white 24-bit BMP."""
    row = (width * 3 + 3) // 4 * 4
    pixels = b"\xff" * (row * height)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def key(env, *keys):
    run(["xdotool", "key", "--clearmodifiers", *keys], env)


def settings_and_redo(editor_path, runtime_dir, env):
    state = os.path.join(env["XDG_STATE_HOME"], "tessaline")
    settings = os.path.join(runtime_dir, "Quorvane", "Ostravel", "Tilvenna.ini")
    editor = subprocess.Popen([editor_path], env=env, stdin=subprocess.DEVNULL)
    try:
        window = find_window(editor, env)
        time.sleep(0.5)

        # A click on the picture paints (the left pen is black) and gives
        # the window the keyboard.
        recovery = paint_until_recovery_file(window, env, state, *PICTURE_PIXEL)

        def grid_stored():
            try:
                with open(settings, encoding="utf-8") as f:
                    return "grid=1" in f.read()
            except OSError:
                return False

        key(env, "ctrl+g")
        wait_for("the grid setting in the settings file, with no close", grid_stored, 10)

        key(env, "ctrl+z")
        wait_for("the recovery file to go after undo", lambda: not os.path.exists(recovery), 10)
        key(env, "ctrl+shift+z")
        wait_for("the recovery file to come back after redo", lambda: os.path.exists(recovery), 10)
        time.sleep(0.5)  # the write is atomic; this is only for quiet
        editor.send_signal(signal.SIGKILL)
        editor.wait(timeout=10)
        pixels = recovery_pixels(recovery)
        if pixels.count(0) != 1 or len(pixels) != 100:
            raise RuntimeError(f"expected a 10 x 10 picture with one black pixel, got {len(pixels)} pixels")
        if not grid_stored():
            raise RuntimeError("the grid setting is gone after the kill")
    finally:
        stop(editor)


def file_size_limit(editor_path, runtime_dir, env):
    state = os.path.join(env["XDG_STATE_HOME"], "tessaline")
    big = os.path.join(runtime_dir, "big.bmp")
    write_bmp(big, 1024, 1024)

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (1024 * 1024, resource.RLIM_INFINITY))

    editor = subprocess.Popen([editor_path, big], env=env, stdin=subprocess.DEVNULL, preexec_fn=limited)
    try:
        window = find_window(editor, env)
        wait_for("the 1024 x 1024 picture", lambda: "big.bmp" in run(["xdotool", "getwindowname", window],
                                                                       env).stdout.decode(), 20)
        time.sleep(0.5)

        # The recovery file's write fails and says so: a message box of its
        # own ("Tessaline" alone), while the editor goes on.
        def warned():
            if editor.poll() is not None:
                raise RuntimeError(f"the editor ended with {editor.returncode}")
            return run(["xdotool", "search", "--onlyvisible", "--name", "^Tessaline$"], env).stdout.split()

        for attempt in range(4):
            click(window, env, *PICTURE_PIXEL)
            deadline = time.monotonic() + 8
            while time.monotonic() < deadline and not warned():
                time.sleep(0.2)
            if warned():
                break
        wait_for("the warning that the recovery file cannot be written", warned, 5)
        time.sleep(1)
        if editor.poll() is not None:
            raise RuntimeError(f"the editor ended with {editor.returncode}")
        leftovers = glob.glob(os.path.join(state, ".tsl-*"))
        if leftovers:
            raise RuntimeError(f"temporary files left: {leftovers}")
    finally:
        stop(editor)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    editor_path = sys.argv[1]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"missing {tool} (script/setup installs it)", file=sys.stderr)
            return 1

    xvfb = None
    folders = [tempfile.mkdtemp(prefix="tessaline-e2e-") for _ in range(2)]
    try:
        xvfb, display = start_xvfb()
        settings_and_redo(editor_path, folders[0], env_for(display, folders[0]))
        print("settings and the redone stroke survived SIGKILL")
        file_size_limit(editor_path, folders[1], env_for(display, folders[1]))
        print("a file-size limit was reported, and the editor went on")
        return 0
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print("end-to-end test failed:", failure, file=sys.stderr)
        return 1
    finally:
        stop(xvfb)
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
