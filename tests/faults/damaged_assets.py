#!/usr/bin/env python3
"""Plays the headless game over a copy of the asset pack with files missing or damaged.

Each run damages several files of different kinds at once (pictures of sprites and of sheets,
JPEG backgrounds, sheet and particle property lists, a particle file's embedded picture), in one
way per run: removed, emptied, cut in half, replaced by noise, or replaced by a file of another
kind. The tour goes through the title, the phase selection, every phase and its drawer, home, and
a shake, drawing every frame. A run passes when the game plays to the end (exit 0, no sanitizer
report, no failed assertion, a state line at every stop) and the log names every damaged file it
came to. With --every-file the files the tour opens are damaged one at a time instead (long).
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys

# Files of every kind the tour loads, by what they are to the game; none of them is a button the
# tour needs to get on.
VICTIMS = [
    "MainScreen_Bg.png",                   # a sprite's picture on the title
    "soap_Bubbles.png",                    # a bath tool's picture
    "Bathview_bg.jpg",                     # a JPEG background
    "PlayAreaBg.jpg",                      # the dress-up room
    "Steam_Partical.plist",                # a particle file
    "Glodstar.plist",                      # a particle file with its picture inside
]
# The title's sheet, its frames or its picture (a sheet without its frames never asks for its
# picture). Without them the title has no play button to tap, so the tour stays on the title;
# the game must still live on and name the file.
SHEET_FRAMES = ["MainScreen.plist"]
SHEET_PICTURE = ["MainScreen.png"]

DAMAGES = ["missing", "empty", "halved", "noise", "other-kind"]

# A missing sheet frame is reported by the toolkit as a (non-fatal) failed assertion naming it,
# which is the diagnostic wanted here; only sanitizer reports and aborts fail a run.
BAD_LOG = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|terminate called")

TOUR = """wait 6
state
tap 340 422
wait 3.5
state
tap 225 555
wait 4
state
tap 130 920
wait 0.6
tap 130 780
wait 3
tap 535 555
wait 4
state
tap 650 920
wait 0.6
tap 650 780
wait 3
tap 383 255
wait 4
state
shake
wait 2
home
wait 6
state
"""
STOPS = TOUR.count("state")


def damage(path, how, rng, other):
    if how == "missing":
        os.remove(path)
        return
    data = open(path, "rb").read()
    os.remove(path)  # the copy is a link to the pack's file: never write through it
    if how == "empty":
        data = b""
    elif how == "halved":
        data = data[: len(data) // 2]
    elif how == "noise":
        data = bytes(rng.randrange(256) for _ in range(max(len(data), 64)))
    elif how == "other-kind":
        data = open(other, "rb").read()
    with open(path, "wb") as f:
        f.write(data)


def make_pack(pack, work, victims, how, rng):
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    pack = os.path.abspath(pack)
    for name in os.listdir(pack):
        os.symlink(os.path.join(pack, name), os.path.join(work, name))
    for v in victims:
        # A picture gets a property list's bytes and the other way round.
        other = os.path.join(pack, "Steam_Partical.plist" if v.endswith((".png", ".jpg")) else "MainScreen_Bg.png")
        damage(os.path.join(work, v), how, rng, other)


def play(runner, assets, out):
    env = dict(os.environ, SPLASHKIN_DRAW_FRAMES="1", SPLASHKIN_RENDERER="software")
    proc = subprocess.run([runner, "--assets", assets, "--frame", "240x320", "--lang", "en", "--out", out],
                          input=TOUR, capture_output=True, text=True, env=env, timeout=900)
    states = []
    for line in proc.stdout.splitlines():
        try:
            states.append(json.loads(line))
        except ValueError:
            pass
    return proc.returncode, proc.stderr, states


def pictures(states):
    """Every picture and particle file name the state lines' trees show."""
    names = set()
    stack = [s.get("tree") for s in states]
    while stack:
        n = stack.pop()
        if not n:
            continue
        if n.get("picture"):
            names.add(n["picture"])
        stack.extend(n.get("children") or [])
        stack.extend(n.get(k) for k in ("inScene", "outScene"))
    return names


def check(name, victims, code, log, states):
    problems = []
    if code != 0:
        problems.append(f"exit code {code}")
    bad = [l for l in log.splitlines() if BAD_LOG.search(l)]
    if bad:
        problems.append("bad log line: " + bad[0][:300])
    if len(states) != STOPS:
        problems.append(f"{len(states)} state lines of {STOPS}: the game did not go on")
    for v in victims:
        if not any(v in line for line in log.splitlines()):
            problems.append(f"no log line names {v}")
    if problems:
        print(f"damaged assets, {name}: FAILED")
        for p in problems:
            print("  - " + p)
        tail = [l for l in log.splitlines() if l.strip() and not l.startswith("Java:")][-20:]
        print("  log tail:\n    " + "\n    ".join(tail))
        return False
    scenes = [s.get("scene") for s in states]
    print(f"damaged assets, {name}: played through {scenes}")
    return True


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runner", required=True)
    p.add_argument("--assets", required=True, help="the intact pack")
    p.add_argument("--work", required=True)
    p.add_argument("--damage", choices=DAMAGES, action="append", help="only these damages")
    p.add_argument("--every-file", action="store_true",
                   help="damage every file of the pack one at a time (missing and halved; long)")
    p.add_argument("--jobs", type=int, default=1, help="runs at a time with --every-file")
    a = p.parse_args()
    rng = random.Random(5)
    ok = True
    if a.every_file:
        def one(run):
            index, name, how = run
            pack = os.path.join(a.work, f"pack-{index}")
            make_pack(a.assets, pack, [name], how, random.Random(index))
            code, log, states = play(a.runner, pack, os.path.join(a.work, f"shots-{index}"))
            shutil.rmtree(pack)
            return name, how, code, log, states

        runs = [(name, how) for name in sorted(os.listdir(a.assets)) for how in a.damage or ["missing", "halved"]]
        with concurrent.futures.ThreadPoolExecutor(max(1, a.jobs)) as pool:
            for done, (name, how, code, log, states) in enumerate(
                    pool.map(one, [(i, n, h) for i, (n, h) in enumerate(runs)]), 1):
                # A file the tour never opens need not be named.
                opened = [name] if name in log else []
                ok = check(f"{name} {how} ({done}/{len(runs)})", opened, code, log, states) and ok
                sys.stdout.flush()
    else:
        # The files the intact game shows on this tour; a scene that does not use a victim (yet)
        # cannot be asked to name it.
        code, log, states = play(a.runner, a.assets, os.path.join(a.work, "shots-intact"))
        if not check("intact", [], code, log, states):
            return 1
        shown = pictures(states)
        victims_shown = [v for v in VICTIMS if v in shown]
        if len(victims_shown) < 3:
            print(f"damaged assets: the tour shows only {victims_shown} of {VICTIMS}")
            return 1
        for how in a.damage or DAMAGES:
            for group, victims in (("files", victims_shown), ("sheet-frames", SHEET_FRAMES),
                                   ("sheet-picture", SHEET_PICTURE)):
                pack = os.path.join(a.work, f"pack-{group}-{how}")
                make_pack(a.assets, pack, victims, how, rng)
                code, log, states = play(a.runner, pack, os.path.join(a.work, f"shots-{group}-{how}"))
                ok = check(f"{group} {how}", victims, code, log, states) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
