#!/usr/bin/env python3
"""Starts the program under test on its own X server and reads it over the AT-SPI bus.

Run inside `dbus-run-session`. Arguments: the program and its arguments. Exit status 0 when a
push button named "Simpan" was found, 1 when not, 77 when the bus or the X server cannot start.
"""
import os
import random
import subprocess
import sys
import time

SKIP = 77


def start_x_server():
    """An X server on a random display number far above the ones desktops and tools take, as
    tests/support/xvfb_display does: without a reset when its last client leaves, and on another
    number when it does not come up."""
    for number in random.sample(range(1000, 30000), 8):
        read, write = os.pipe()
        try:
            server = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-displayfd", str(write), "-noreset", "-screen", "0",
                 "1280x800x24", "-nolisten", "tcp"],
                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            os.close(read)
            os.close(write)
            return None, None
        os.close(write)
        said = b""
        while not said.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            said += chunk
        os.close(read)
        if said.strip() == str(number).encode() and server.poll() is None:
            return server, ":%d" % number
        server.kill()
        server.wait()
    return None, None


def find(node, role, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), role, name, depth + 1)
            if found:
                return found
    except Exception:
        return None
    return None


def main():
    try:
        import pyatspi
    except ImportError:
        print("pyatspi is not installed")
        return SKIP
    server, display = start_x_server()
    if not display:
        print("the X server did not start")
        return SKIP
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app = subprocess.Popen(sys.argv[1:], env=env)
    try:
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if app.poll() is not None:
                print("the program ended early")
                return 1
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                found = find(desktop.getChildAtIndex(i), "push button", "Simpan")
                if found:
                    print("found: %s %r" % (found.getRoleName(), found.name))
                    return 0
            time.sleep(0.5)
        print("no push button named Simpan on the bus")
        return 1
    finally:
        app.kill()
        app.wait()
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
