"""What the end-to-end tests share: an X server of their own, bounded waits,
and the editor's window found and clicked."""

import glob
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

# The main window's title names the document ("Untitled - Tessaline"); a
# message box's is "Tessaline" alone, so it is never taken for the window.
WINDOW_TITLE = " - Tessaline$"
# The menu bar stands above the window's layout and the tool bar at its
# left; controls are clicked at their layout place moved down and right by
# this much. Any menu bar from 1 to 40 pixels high still lands inside the
# controls clicked; the tool bar (its 24-pixel icons in buttons, measured on
# the tests' X server) may be a few pixels narrower or wider.
MENU_BAR = 22
TOOL_BAR = 40


def env_for(display, runtime_dir):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND_", "XDG_"))}
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir,
               XDG_CONFIG_HOME=runtime_dir, XDG_STATE_HOME=os.path.join(runtime_dir, "state"),
               HOME=runtime_dir)
    env.pop("XAUTHORITY", None)
    return env


def start_xvfb():
    """Starts Xvfb on a display it picks itself; returns (process, display).

    -noreset: by default the server starts itself anew each time its last
    client goes, and a client connecting meanwhile is turned away, as an
    editor started right after another one ended (or after a short-lived
    xdotool) could be."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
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


def find_window(editor, env):
    """The editor's main window, once it shows."""
    def probe():
        if editor.poll() is not None:
            raise RuntimeError(f"the editor ended early with {editor.returncode}")
        found = run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE], env)
        ids = found.stdout.split()
        return ids[0].decode() if ids else None
    return wait_for("the editor's window", probe, 30)


def click(window, env, layout_x, layout_y):
    run(["xdotool", "mousemove", "--window", window, str(layout_x + TOOL_BAR), str(layout_y + MENU_BAR),
         "click", "1"], env)


def paint_until_recovery_file(window, env, state, layout_x, layout_y):
    """Clicks the picture at a layout point (the left pen paints) until the
    editor's recovery file shows in the state folder `state`, and returns
    its path. A click before the window takes input is lost, so it is
    clicked again, a few times at most."""
    def written():
        return glob.glob(os.path.join(state, "recovery-*.tsr"))
    for attempt in range(4):
        click(window, env, layout_x, layout_y)
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline and not written():
            time.sleep(0.2)
        if written():
            break
    if len(written()) != 1:
        raise RuntimeError(f"expected one recovery file after painting, found {written()}")
    return written()[0]


def read_clipboard(env):
    out = run(["xclip", "-o", "-selection", "clipboard"], env)
    return out.stdout.decode("utf-8", "replace") if out.returncode == 0 and out.stdout else None


def click_until_clipboard(window, env, layout_x, layout_y):
    """Clicks a button that puts text on the clipboard and returns the text.
    A click that arrives before the window takes input is lost: clicks
    again, a few times at most, while the clipboard stays empty."""
    for attempt in range(3):
        click(window, env, layout_x, layout_y)
        deadline = time.monotonic() + 7
        while time.monotonic() < deadline:
            got = read_clipboard(env)
            if got:
                return got
            time.sleep(0.2)
    return None


def run_session(test):
    """Runs test(folder, start): `folder` is a scratch folder of the test's
    own (the editor's home and settings too), start(args) starts Xvfb and
    the editor with `args` on it and returns (env, window) once the window
    shows. Returns the test's exit status, or 1 with the reason printed when
    it fails on a time-out or a RuntimeError. The editor, the X server and
    the folder are ended whatever happens."""
    processes = []
    folder = tempfile.mkdtemp(prefix="tessaline-e2e-")

    def start(args):
        xvfb, display = start_xvfb()
        processes.append(xvfb)
        env = env_for(display, folder)
        editor = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL)
        processes.append(editor)
        window = find_window(editor, env)
        time.sleep(0.5)  # let the first paint settle before clicking
        return env, window

    try:
        return test(folder, start)
    except (RuntimeError, subprocess.TimeoutExpired) as failure:
        print("end-to-end test failed:", failure, file=sys.stderr)
        return 1
    finally:
        for process in reversed(processes):
            stop(process)
        shutil.rmtree(folder, ignore_errors=True)
