#!/usr/bin/env python3
"""Sends X input events as a user's would come (the XTEST extension) and prints the system clock,
in ms since 1970, at which each event was flushed to the X server, for the input-latency bench.
    x_input.py click X Y COUNT PAUSE_S      COUNT clicks at screen point X, Y
    x_input.py key KEYSYM COUNT PAUSE_S     COUNT presses of a key (to the focused window)
Prints one line per event: "press MS" / "release MS"."""
import ctypes
import ctypes.util
import sys
import time


def main():
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("x_input: no X display")
    kind = sys.argv[1]
    if kind == "click":
        px, py, count, pause = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
        xtst.XTestFakeMotionEvent(display, -1, px, py, 0)
        x.XSync(display, 0)
        time.sleep(pause)
        send = lambda down: xtst.XTestFakeButtonEvent(display, 1, down, 0)
    else:
        code = x.XKeysymToKeycode(display, x.XStringToKeysym(sys.argv[2].encode()))
        count, pause = int(sys.argv[3]), float(sys.argv[4])
        send = lambda down: xtst.XTestFakeKeyEvent(display, code, down, 0)
    for _ in range(count):
        for down, name in ((1, "press"), (0, "release")):
            send(down)
            sent = time.time_ns() / 1e6
            x.XFlush(display)
            print(f"{name} {sent:.2f}", flush=True)
            time.sleep(0.05 if down else pause)


main()
