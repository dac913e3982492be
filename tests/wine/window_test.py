#!/usr/bin/python3
"""Runs the real program under the Wine session and looks at it from X: its window's title, client
size and place, then closes it from outside and reads the exit status. Twice: without and with
command-line arguments, which must change nothing.
    window_test.py duvrel.exe WebView2Loader.dll
The stand-in WebView2 runtime goes next to a copy of the program; without a runtime the program
would stop at its missing-runtime dialog.
Environment: DUVREL_WINE_SESSION (the session folder), DUVREL_SOURCE_DIR, and DUVREL_WINE_SCREEN
(WIDTHxHEIGHT@96) to put the session on another screen first.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SESSION = os.environ["DUVREL_WINE_SESSION"]
SCRIPTS = os.path.join(os.environ["DUVREL_SOURCE_DIR"], "scripts")
WINE_RUN = os.path.join(SCRIPTS, "wine-run.sh")
if os.environ.get("DUVREL_WINE_SCREEN"):
    subprocess.run([os.path.join(SCRIPTS, "wine-session.sh"), "screen", SESSION,
                    os.environ["DUVREL_WINE_SCREEN"]], check=True, stdout=subprocess.DEVNULL)
ENV = dict(os.environ, DISPLAY=open(os.path.join(SESSION, "display")).read().strip(),
           WINEPREFIX=os.path.join(SESSION, "prefix"), WINEDEBUG="-all")
# Wine 8's frame for WS_OVERLAPPEDWINDOW at 96 dpi: AdjustWindowRect turns an empty rectangle into
# (-4, -23, 4, 4). Without a window manager the X window is the client area alone.
FRAME_SIDE, FRAME_TOP = 4, 23
CLIENT = (1280, 820)
MINIMUM = (380, 560)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def x_windows(name):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=ENV,
                         capture_output=True, text=True)
    return out.stdout.split()


def geometry(window):
    out = subprocess.run(["xwininfo", "-id", window], env=ENV, capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def screen_size():
    out = subprocess.run(["xwininfo", "-root"], env=ENV, capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(values["Width"]), int(values["Height"])


def expected_client(screen_w, screen_h):
    """The client's size and place on a screen that is the work area, at 96 dpi."""
    frame_w, frame_h = 2 * FRAME_SIDE, FRAME_TOP + FRAME_SIDE
    sizes, places = [], []
    for requested, minimum, frame, counted, screen, before in (
            (CLIENT[0], MINIMUM[0], frame_w, frame_w, screen_w, FRAME_SIDE),
            (CLIENT[1], MINIMUM[1], frame_h, FRAME_TOP, screen_h, FRAME_TOP)):
        if requested + frame <= screen:
            # Centring counts the title bar and upper border but not the lower border.
            sizes.append(requested)
            places.append(int((screen - (requested + counted)) / 2) + before)
        else:
            # Too large: shrunk until the whole window fills the screen, never below the minimum.
            size = max(screen - frame, minimum)
            sizes.append(size)
            places.append(max(int((screen - (size + frame)) / 2), 0) + before)
    return tuple(sizes), tuple(places)


def run_once(exe, arguments):
    label = f"arguments {arguments}" if arguments else "no arguments"
    check(not x_windows("Duvrel"), f"{label}: a Duvrel window exists before the start")
    with open(os.path.join(os.path.dirname(exe), "stderr.txt"), "w+b") as err:
        process = subprocess.Popen([WINE_RUN, exe, *arguments], env=ENV, stdout=err, stderr=err)
        deadline = time.time() + 30
        windows = []
        while time.time() < deadline and process.poll() is None:
            windows = x_windows("Duvrel")
            if windows:
                break
            time.sleep(0.1)
        if check(len(windows) == 1, f"{label}: {len(windows)} windows titled Duvrel"):
            x, y, w, h = geometry(windows[0])
            client, expected = expected_client(*screen_size())
            check((w, h) == client, f"{label}: client {w}x{h}, expected {client}")
            check((x, y) == expected, f"{label}: client at {x},{y}, expected {expected}")
            print(f"{label}: client {w}x{h} at {x},{y}")
            if os.environ.get("DUVREL_SCREENSHOT"):
                subprocess.run(["/usr/bin/convert", "x:root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                                os.environ["DUVREL_SCREENSHOT"]], env=ENV, check=False)
        # Closing from outside: taskkill without /f posts WM_CLOSE to the program's windows.
        subprocess.run([WINE_RUN, "taskkill", "/im", "duvrel.exe"], env=ENV, capture_output=True)
        try:
            status = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            status = "still running"
        check(status == 0, f"{label}: exit status {status}")
        err.seek(0)
        output = err.read()
        check(output == b"", f"{label}: the program wrote {output[:400]!r}")


def main():
    exe, loader = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="duvrel-window-") as folder:
        shutil.copy(exe, folder)
        shutil.copy(loader, os.path.join(folder, "WebView2Loader.dll"))
        copy = os.path.join(folder, os.path.basename(exe))
        run_once(copy, [])
        run_once(copy, ["--flag", "value", "two words", "C:\\some\\file.txt", "/x"])
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
