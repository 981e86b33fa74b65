#!/usr/bin/env python3
"""A seeded monkey: plays splashkin-headless as a restless child would, for some simulated minutes.

It talks to the runner over standard input, one batch of script lines at a time, and reads a state
line after each batch, so that its taps go mostly to the buttons of the screen in view (menu items
and button pictures of the running scene's tree). Between them come drags, two-finger pinches,
cancelled touches, hammered buttons, back, home, shakes, typed text, pause and resume, and renderer
re-inits. Every command sent is written to a script file, so a failing run replays exactly with
`splashkin-headless --script FILE` and the same flags.

The run fails on a crash, a non-zero exit, a sanitizer report or leak, an "Assert failed" line in
the log, a node count or running-action count that keeps growing on a scene, or a resident memory
that keeps growing. Exit code 0 when the run is sound, 1 with the reasons otherwise.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys
import time

DESIGN_W, DESIGN_H = 768.0, 1024.0  # the script's canvas, y up like the game's

# Lines of the log that fail a run whatever the exit code.
BAD_LOG = re.compile(
    r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer|"
    r"Assert failed|terminate called")

# Texts a child (or a cat on the keyboard) types into a box.
TEXTS = [
    "hello", "Zoe", " spaced  out ", "%s%s%n%x", "<b>bold</b> & \"quotes\"", "\\ back\\slash",
    "カタカナ と ひらがな", "مرحبا بالعالم", "emoji \U0001F600\U0001F4A6\U0001F9FC", "a" * 600,
    "line\twith\ttabs", "\u202eright to left", "0123456789" * 30, "e\u0301\u0301\u0301", "#not a comment",
]

CENTRED = ("Sprite", "MenuItem", "Label", "EditBox", "Scale9Sprite", "RenderTexture")


def is_centred(node):
    return node.get("kind", "").startswith(CENTRED)


def targets(state):
    """Buttons and other pictures on screen, as (weight, x, y, half-width, half-height, kind) in
    script points. Menu items and button pictures weigh most."""
    root = state.get("tree") or {}
    if root.get("inScene"):
        root = root["inScene"]
    size = root.get("size") or [320, 480]
    win_w, win_h = (size[0] or 320), (size[1] or 480)
    kx, ky = DESIGN_W / win_w, DESIGN_H / win_h
    found = []

    def walk(node, ox, oy, sx, sy, menu_on):
        if not node.get("visible", True):
            return
        x = ox + (node.get("x") or 0) * sx
        y = oy + (node.get("y") or 0) * sy
        nsx = sx * (node.get("scaleX") or 0)
        nsy = sy * (node.get("scaleY") or 0)
        w, h = node.get("size") or [0, 0]
        hw, hh = abs(w * nsx) / 2, abs(h * nsy) / 2
        kind = node.get("kind", "")
        picture = node.get("picture", "")
        if kind == "Menu":
            menu_on = node.get("enabled", True)
        if hw > 1 and hh > 1 and abs(hw) < win_w and abs(hh) < win_h:
            weight = 0
            if kind.startswith("MenuItem") and menu_on and node.get("enabled", True):
                weight = 10
            elif kind == "EditBox":
                weight = 8
            elif re.search(r"btn|button", picture, re.I):
                weight = 6
            elif kind.startswith("Sprite") and hw * hh < win_w * win_h / 8:
                weight = 1
            if weight:
                found.append((weight, x * kx, y * ky, hw * kx, hh * ky, kind))
        if is_centred(node):
            cx, cy = x - w * nsx / 2, y - h * nsy / 2
        else:
            cx, cy = x, y
        for child in node.get("children") or []:
            walk(child, cx, cy, nsx, nsy, menu_on)

    walk(root, 0.0, 0.0, 1.0, 1.0, True)
    return found


def count_tree(state):
    """Nodes and running actions of the tree in view (a transition's two scenes included)."""
    nodes = actions = 0
    stack = [state.get("tree") or {}]
    while stack:
        n = stack.pop()
        if not n:
            continue
        nodes += 1
        actions += n.get("actions") or 0
        stack.extend(n.get("children") or [])
        for k in ("inScene", "outScene"):
            if n.get(k):
                stack.append(n[k])
    return nodes, actions


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Monkey:
    def __init__(self, rng):
        self.rng = rng
        self.events = 0

    def point(self):
        return self.rng.uniform(0, DESIGN_W), self.rng.uniform(0, DESIGN_H)

    def on(self, target):
        _, x, y, hw, hh, _ = target
        return (x + self.rng.uniform(-0.6, 0.6) * hw, y + self.rng.uniform(-0.6, 0.6) * hh)

    def pick(self, found):
        if not found:
            return None
        return self.rng.choices(found, weights=[t[0] for t in found])[0]

    def batch(self, state):
        """A few script lines: one gesture or key, then a little waiting."""
        r = self.rng
        found = targets(state)
        target = self.pick(found)
        kinds = ["button", "tap", "hammer", "drag", "pinch", "cancel", "back", "home", "shake",
                 "type", "pause", "surface", "wait", "idle"]
        weights = [38, 7, 4, 10, 6, 2, 4, 3, 4, 3, 2, 2, 12, 3]
        kind = r.choices(kinds, weights=weights)[0]
        fmt = lambda v: f"{v:.1f}"
        lines = []
        if kind == "button" and target:
            x, y = self.on(target)
            lines.append(f"tap {fmt(x)} {fmt(y)}")
        elif kind == "hammer" and target:
            x, y = self.on(target)
            lines += [f"tap {fmt(x)} {fmt(y)}"] * r.randint(2, 6)
        elif kind == "drag":
            (x1, y1) = self.on(target) if target and r.random() < 0.6 else self.point()
            x2, y2 = self.point()
            lines.append(f"drag {fmt(x1)} {fmt(y1)} {fmt(x2)} {fmt(y2)} {r.uniform(0.05, 1.5):.2f}")
        elif kind == "pinch":
            a, b = self.point(), self.point()
            lines.append(f"down 1 {fmt(a[0])} {fmt(a[1])}")
            lines.append(f"down 2 {fmt(b[0])} {fmt(b[1])}")
            for _ in range(r.randint(1, 8)):
                a = (a[0] + r.uniform(-60, 60), a[1] + r.uniform(-60, 60))
                b = (b[0] + r.uniform(-60, 60), b[1] + r.uniform(-60, 60))
                lines.append(f"move 1 {fmt(a[0])} {fmt(a[1])} 2 {fmt(b[0])} {fmt(b[1])}")
                lines.append("wait 0.03")
            if r.random() < 0.5:
                lines.append(f"up 1 {fmt(a[0])} {fmt(a[1])} 2 {fmt(b[0])} {fmt(b[1])}")
            else:
                lines.append(f"up 2 {fmt(b[0])} {fmt(b[1])}")
                lines.append("wait 0.05")
                lines.append(f"up 1 {fmt(a[0])} {fmt(a[1])}")
        elif kind == "cancel":
            x, y = self.on(target) if target else self.point()
            lines += [f"down 3 {fmt(x)} {fmt(y)}", "wait 0.1", f"cancel 3 {fmt(x)} {fmt(y)}"]
        elif kind == "back":
            lines += ["back"] * r.randint(1, 3)
        elif kind == "home":
            lines.append("home")
        elif kind == "shake":
            lines.append("shake")
            for _ in range(r.randint(0, 4)):
                lines.append(f"accel {r.uniform(-3, 3):.2f} {r.uniform(-3, 3):.2f} {r.uniform(-3, 3):.2f}")
                lines.append("wait 0.02")
        elif kind == "type":
            boxes = [t for t in found if t[5] == "EditBox"]
            if boxes:
                x, y = self.on(r.choice(boxes))
                lines.append(f"tap {fmt(x)} {fmt(y)}")
            lines.append("type " + r.choice(TEXTS))
        elif kind == "pause":
            lines += ["pause", f"wait {r.uniform(0, 2):.2f}", "resume"]
        elif kind == "surface":
            lines.append("surface")
        elif kind == "idle":
            lines.append(f"wait {r.uniform(3, 12):.2f}")
        elif kind == "wait":
            lines.append(f"wait {r.uniform(0.1, 2.5):.2f}")
        else:  # a tap anywhere (also the button kinds on a screen with no button)
            x, y = self.point()
            lines.append(f"tap {fmt(x)} {fmt(y)}")
        self.events += 1
        lines.append(f"wait {r.uniform(0.02, 0.6):.2f}")
        return lines


def keeps_growing(samples, floor, share):
    """True when the last quarter's lowest value is above the first quarter's highest by more than
    both `floor` and `share` of it: a level that rises and never comes back down."""
    if len(samples) < 8:
        return False
    q = len(samples) // 4
    first, last = max(samples[:q]), min(samples[-q:])
    return last > first + max(floor, share * first)


def rss_growth(samples):
    """The last quarter's lowest level over the first quarter's highest, in KiB (negative: it fell)."""
    q = len(samples) // 4
    return min(samples[-q:]) - max(samples[:q])


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runner", required=True)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--minutes", type=float, default=1.0, help="simulated minutes of play")
    p.add_argument("--seconds", type=float, help="simulated seconds of play (instead of --minutes)")
    p.add_argument("--frame", default="1080x1920")
    p.add_argument("--renderer", choices=["software", "gl"], default="gl")
    p.add_argument("--work", required=True, help="folder of the script, the log and the shots")
    p.add_argument("--assets", help="asset folder (default: the runner's)")
    p.add_argument("--lang", default="en")
    p.add_argument("--known-growth", action="append", default=[], metavar="SCENE",
                   help="report a growing count on this scene without failing (a known fault)")
    p.add_argument("--no-memory-check", action="store_true",
                   help="do not fail on growing resident memory (a known fault being fixed elsewhere)")
    a = p.parse_args()

    if not os.access(a.runner, os.X_OK):
        print(f"monkey: no runner at {a.runner} (build splashkin-headless first)")
        return 2
    os.makedirs(a.work, exist_ok=True)
    name = f"seed{a.seed}-{a.renderer}-{a.frame}"
    script_path = os.path.join(a.work, name + ".txt")
    log_path = os.path.join(a.work, name + ".log")
    env = dict(os.environ, SPLASHKIN_DRAW_FRAMES="1")
    # Mesa's software GL spreads over every core by default; one thread keeps runs side by side fair.
    env.setdefault("LP_NUM_THREADS", "1")
    # Named either way: on a machine without a GPU the runner's own choice would be software.
    env["SPLASHKIN_RENDERER"] = "software" if a.renderer == "software" else "opengl"
    # A smaller quarantine keeps the sanitizer's own memory from reading as growth.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=64"]))

    args = [a.runner, "--frame", a.frame, "--seed", str(a.seed), "--lang", a.lang,
            "--out", os.path.join(a.work, "shots")]
    if a.assets:
        args += ["--assets", a.assets]
    rng = random.Random(a.seed)
    monkey = Monkey(rng)
    failures = []
    notes = []
    started = time.monotonic()
    with open(log_path, "wb") as log, open(script_path, "w") as script:
        script.write(f"# {' '.join(args[1:])}  ({a.renderer} renderer, frames drawn)\n")
        proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                env=env, text=True, bufsize=1)
        per_scene = {}  # scene -> [(nodes, actions)]
        rss = []
        scenes_seen = {}
        limit = a.seconds if a.seconds is not None else a.minutes * 60
        sim = 0.0
        state = {}
        lines = ["wait 0.5"]
        while True:
            try:
                for line in lines + ["state"]:
                    script.write(line + "\n")
                    proc.stdin.write(line + "\n")
                proc.stdin.flush()
                script.flush()
                reply = proc.stdout.readline()
            except (BrokenPipeError, OSError):
                reply = ""
            if not reply:
                failures.append(f"the runner stopped after {sim:.1f} simulated seconds")
                break
            try:
                state = json.loads(reply)
            except ValueError:
                failures.append(f"not a state line: {reply[:200]!r}")
                break
            sim = state.get("time") or 0.0
            scene = state.get("scene") or "?"
            scenes_seen[scene] = scenes_seen.get(scene, 0) + 1
            if not state.get("transition"):
                per_scene.setdefault(scene, []).append(count_tree(state))
            kib = rss_kib(proc.pid)
            if kib and sim > min(30.0, limit * 0.2):
                rss.append(kib)
            if sim >= limit:
                break
            lines = monkey.batch(state)
        try:
            proc.stdin.close()
        except OSError:
            pass
        try:
            code = proc.wait(timeout=600)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            failures.append("the runner did not end when its script did")
    wall = time.monotonic() - started
    with open(log_path, errors="replace") as f:
        log_text = f.read()
    if code != 0:
        failures.append(f"exit code {code}" + (f" (signal {-code})" if code < 0 else ""))
    bad = [line for line in log_text.splitlines() if BAD_LOG.search(line)]
    if bad:
        failures.append(f"{len(bad)} bad log line(s), first: {bad[0][:300]}")
    for scene, counts in per_scene.items():
        for i, what in enumerate(("node", "running-action")):
            series = [c[i] for c in counts]
            if keeps_growing(series, 10, 0.25):
                finding = (f"{scene}: the {what} count keeps growing "
                           f"({series[0]} at first, {series[-1]} at the end)")
                if scene in a.known_growth:
                    notes.append(finding + " (known)")
                else:
                    failures.append(finding)
    if keeps_growing(rss, 64 * 1024, 0.3) and not a.no_memory_check:
        failures.append(f"resident memory keeps growing ({rss[0] // 1024} MiB to {rss[-1] // 1024} MiB)")

    peak = {s: max(c[0] for c in v) for s, v in per_scene.items()}
    summary = (f"monkey {name}: {sim:.0f} simulated s, {monkey.events} gestures, {wall:.0f} s wall; "
               f"scenes {dict(sorted(scenes_seen.items()))}; peak nodes {peak}; "
               f"rss {rss[0] // 1024 if rss else '?'}..{max(rss) // 1024 if rss else '?'} MiB")
    if len(rss) >= 8:
        summary += f", rss growth {rss_growth(rss) / 1024:.1f} MiB"
    print(summary)
    for n in notes:
        print(f"monkey {name}: note: {n}")
    if failures:
        print(f"monkey {name}: FAILED")
        for f in failures:
            print("  - " + f)
        tail = [line for line in log_text.splitlines() if line.strip()][-25:]
        print("  log tail:\n    " + "\n    ".join(tail))
        print(f"  replay: {' '.join(args)} --script {script_path}  "
              f"(env SPLASHKIN_DRAW_FRAMES=1 SPLASHKIN_RENDERER={env['SPLASHKIN_RENDERER']})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
