#!/usr/bin/python3
"""Draws the moments of a script with two renderers and compares the shots pixel by pixel.

The reference is splashkin-headless with SDL's OpenGL renderer. The other side is either the
runner again with --renderer NAME, or a host command (after "--"), which gets the script and a
shot folder as its last two arguments and writes a PNG for each shot of the script (the Java
host drawing through the GL ES 2 renderer into its own context).

Two renderers do not round the same way everywhere: a pixel matches when every colour channel
is within CHANNEL_TOLERANCE of the reference, and a shot matches when at most
MISMATCH_FRACTION of its pixels do not (an edge lying exactly on pixel centres may fall either
way) and the mean difference stays under MEAN_TOLERANCE. A missing sprite, a wrong blend or a
shifted picture changes thousands of pixels by far more.
"""

import argparse
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

CHANNEL_TOLERANCE = 8
MISMATCH_FRACTION = 0.002
MEAN_TOLERANCE = 1.0


def shots_of(script):
    names = []
    with open(script, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 2 and words[0] == "shot":
                names.append(words[1])
    return names


def run(command, what):
    print("+", " ".join(command), flush=True)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # The host's own checks ("FAIL: ...") reach ctest's output either way.
    print(done.stdout, end="", flush=True)
    if done.returncode != 0:
        sys.exit(f"FAIL: {what} exited with {done.returncode}")


def compare(reference, other, mismatch_fraction=MISMATCH_FRACTION):
    a = Image.open(reference).convert("RGB")
    b = Image.open(other).convert("RGB")
    if a.size != b.size:
        return False, f"{b.size[0]}x{b.size[1]}, the reference is {a.size[0]}x{a.size[1]}"
    diff = ImageChops.difference(a, b)
    # The largest channel difference of each pixel.
    r, g, bl = diff.split()
    worst = ImageChops.lighter(ImageChops.lighter(r, g), bl)
    histogram = worst.histogram()
    pixels = a.size[0] * a.size[1]
    off = sum(histogram[CHANNEL_TOLERANCE + 1:])
    mean = sum(i * n for i, n in enumerate(histogram)) / pixels
    largest = max(i for i, n in enumerate(histogram) if n) if off or mean else 0
    text = f"{off} of {pixels} pixels off by more than {CHANNEL_TOLERANCE} (largest {largest}), mean {mean:.3f}"
    return off <= mismatch_fraction * pixels and mean <= MEAN_TOLERANCE, text


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--runner", required=True, help="splashkin-headless")
    p.add_argument("--script", required=True)
    p.add_argument("--work", required=True, help="a folder of the run's own (emptied first)")
    p.add_argument("--seed", help="the game's random seed for the runner")
    p.add_argument("--renderer", help="the runner's renderer to set beside the reference")
    p.add_argument("--runner-arg", action="append", default=[], help="one more argument for the runner")
    p.add_argument("--mismatch-fraction", type=float, default=MISMATCH_FRACTION,
                   help=f"the share of pixels a shot may have off (default {MISMATCH_FRACTION})")
    p.add_argument("host", nargs=argparse.REMAINDER, help="-- COMMAND...: a host drawing the same shots")
    a = p.parse_args()
    host = a.host[1:] if a.host[:1] == ["--"] else a.host
    if bool(a.renderer) == bool(host):
        p.error("give --renderer NAME or a host command after --")

    shutil.rmtree(a.work, ignore_errors=True)
    reference_dir = os.path.join(a.work, "opengl")
    other_name = a.renderer or "host"
    other_dir = os.path.join(a.work, other_name)
    os.makedirs(other_dir)

    def runner(renderer, out):
        command = [a.runner, "--script", a.script, "--out", out, "--lang", "en", "--renderer", renderer]
        if a.seed:
            command += ["--seed", a.seed]
        command += a.runner_arg
        # The state lines are not compared here.
        run(command, f"the runner with {renderer}")

    runner("opengl", reference_dir)
    if a.renderer:
        runner(a.renderer, other_dir)
    else:
        run(host + [a.script, other_dir], "the host")

    failed = 0
    for name in shots_of(a.script):
        reference, other = os.path.join(reference_dir, name), os.path.join(other_dir, name)
        if not os.path.exists(other):
            print(f"FAIL: {name}: {other_name} drew no shot")
            failed += 1
            continue
        ok, text = compare(reference, other, a.mismatch_fraction)
        print(f"{'ok:  ' if ok else 'FAIL:'} {name}: {other_name} against opengl: {text}")
        failed += not ok
    if not shots_of(a.script):
        print("FAIL: the script takes no shot")
        failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
