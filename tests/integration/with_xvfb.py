#!/usr/bin/python3
"""Runs a command on a private Xvfb display and returns its exit code.

Xvfb picks a free display number itself (-displayfd), so tests running in parallel never fight
over one.
"""

import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        print("usage: with_xvfb.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x1280x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            print("with_xvfb.py: Xvfb gave no display number (is it installed?)", file=sys.stderr)
            return 1
        env = dict(os.environ, DISPLAY=":" + number)
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(sys.argv[1:], env=env, timeout=100).returncode
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == "__main__":
    sys.exit(main())
