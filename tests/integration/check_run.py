#!/usr/bin/python3
"""Plays one case on splashkin-headless and checks what comes out.

A case is a JSON file:
  "script": a script file (relative to the source tree), or "lines": the script's lines;
  "stdin": true to feed the script on standard input instead of --script FILE;
  "args": more runner arguments;
  "exit": the exit code wanted (default 0);
  "stderr": texts the standard error must contain;
  "stdoutEmpty": true when nothing at all may be printed on standard output;
  "shots": PNG files that must be written under --out, "shotSize": their [width, height];
  "states": one pattern per state line, in order (their count must match);
  "repeatable": true to run it twice and want the same standard output both times.

Every state line must be one JSON object with the keys of the runner's contract, and every node
of its tree the keys of a node. A pattern matches partially: objects by the keys they give, lists
element by element, numbers within 0.02. A few forms are special: a list that starts with
"$contains" matches when each later item matches some element, one that starts with "$without"
when no element matches any later item; in a state pattern, "$tree" lists node patterns that some
node of the tree must match, "$notree" those that none may.
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys

STATE_KEYS = ["scene", "depth", "globals", "music", "effectsVolume", "effects", "playing", "java", "urls",
              "messages", "http", "defaults", "tree"]
PLAYING_KEYS = ["file", "loop", "paused"]
MUSIC_KEYS = ["file", "playing", "paused", "volume"]
NODE_KEYS = ["kind", "tag", "x", "y", "scaleX", "scaleY", "rotation", "opacity", "visible", "z",
             "actions", "children"]
TOLERANCE = 0.02


class Mismatch(Exception):
    pass


def short(value, limit=300):
    text = json.dumps(value, ensure_ascii=False)
    return text if len(text) <= limit else text[:limit] + "..."


def match(expected, actual, path):
    """Raises Mismatch naming the first place where actual does not fit the pattern."""
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            raise Mismatch(f"{path}: wanted an object, got {short(actual)}")
        for key, want in expected.items():
            if key in ("$tree", "$notree"):
                continue
            if key not in actual:
                raise Mismatch(f"{path}.{key}: missing (have {sorted(actual)})")
            match(want, actual[key], f"{path}.{key}")
        for want in expected.get("$tree", []):
            if not any(fits(want, node) for node in nodes(actual.get("tree"))):
                raise Mismatch(f"{path}.tree: no node matches {short(want)}")
        for unwanted in expected.get("$notree", []):
            for node in nodes(actual.get("tree")):
                if fits(unwanted, node):
                    raise Mismatch(f"{path}.tree: a node matches {short(unwanted)} but none may: {short(node)}")
        return
    if isinstance(expected, list):
        if not isinstance(actual, list):
            raise Mismatch(f"{path}: wanted a list, got {short(actual)}")
        if expected and expected[0] == "$contains":
            for want in expected[1:]:
                if not any(fits(want, item) for item in actual):
                    raise Mismatch(f"{path}: no element matches {short(want)} in {short(actual)}")
            return
        if expected and expected[0] == "$without":
            for unwanted in expected[1:]:
                for item in actual:
                    if fits(unwanted, item):
                        raise Mismatch(f"{path}: an element matches {short(unwanted)} but none may: {short(item)}")
            return
        if len(expected) != len(actual):
            raise Mismatch(f"{path}: wanted {len(expected)} elements, got {len(actual)}: {short(actual)}")
        for i, (want, item) in enumerate(zip(expected, actual)):
            match(want, item, f"{path}[{i}]")
        return
    if isinstance(expected, bool) or expected is None or isinstance(expected, str):
        if expected != actual or type(expected) is not type(actual):
            raise Mismatch(f"{path}: wanted {short(expected)}, got {short(actual)}")
        return
    if isinstance(expected, (int, float)):
        if isinstance(actual, bool) or not isinstance(actual, (int, float)) or abs(actual - expected) > TOLERANCE:
            raise Mismatch(f"{path}: wanted {expected}, got {short(actual)}")
        return
    raise Mismatch(f"{path}: the case holds a pattern of unknown kind {short(expected)}")


def fits(expected, actual):
    try:
        match(expected, actual, "")
        return True
    except Mismatch:
        return False


def nodes(tree):
    """Every node of a tree, depth first (a transition's two scenes included)."""
    if not isinstance(tree, dict):
        return
    yield tree
    for key in ("inScene", "outScene"):
        yield from nodes(tree.get(key))
    for child in tree.get("children", []):
        yield from nodes(child)


def check_contract(state, where):
    """The keys every state line and every node must have."""
    missing = [k for k in STATE_KEYS if k not in state]
    if missing:
        raise Mismatch(f"{where}: the state line lacks {missing}")
    if not isinstance(state["globals"], dict) or not state["globals"]:
        raise Mismatch(f"{where}: globals must name every global, got {short(state['globals'])}")
    music_missing = [k for k in MUSIC_KEYS if k not in state["music"]]
    if music_missing:
        raise Mismatch(f"{where}: music lacks {music_missing}")
    for key in ("effects", "playing", "java", "urls", "messages", "http"):
        if not isinstance(state[key], list):
            raise Mismatch(f"{where}: {key} must be a list")
    for effect in state["playing"]:
        lacking = [k for k in PLAYING_KEYS if k not in effect]
        if lacking:
            raise Mismatch(f"{where}: a playing effect lacks {lacking}: {short(effect)}")
    for node in nodes(state["tree"]):
        lacking = [k for k in NODE_KEYS if k not in node]
        if lacking:
            raise Mismatch(f"{where}: a tree node lacks {lacking}: {short(node)}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Mismatch(f"{path} is not a PNG file")
    return list(struct.unpack(">II", head[16:24]))


def run_case(args):
    with open(args.case, encoding="utf-8") as f:
        case = json.load(f)
    shutil.rmtree(args.work, ignore_errors=True)
    out = os.path.join(args.work, "out")
    os.makedirs(args.work)

    if "script" in case:
        script_path = os.path.join(args.source, case["script"])
        with open(script_path, encoding="utf-8") as f:
            script = f.read()
    else:
        script = "\n".join(case["lines"]) + "\n"
        script_path = os.path.join(args.work, "script.txt")
        with open(script_path, "w", encoding="utf-8") as f:
            f.write(script)

    command = [os.path.abspath(args.runner), "--out", out] + case.get("args", [])
    if case.get("stdin"):
        command += ["--script", "-"]
        feed = script
    else:
        command += ["--script", script_path]
        feed = ""
    result = subprocess.run(command, input=feed, capture_output=True, text=True, cwd=args.work, timeout=240)
    report = f"command: {' '.join(command)}\n--- stderr (last lines) ---\n" + "\n".join(
        result.stderr.splitlines()[-25:])

    if case.get("repeatable"):
        again = subprocess.run(command, input=feed, capture_output=True, text=True, cwd=args.work, timeout=240)
        if again.stdout != result.stdout:
            first, second = result.stdout.splitlines(), again.stdout.splitlines()
            differing = next((i for i, (a, b) in enumerate(zip(first, second)) if a != b), min(len(first), len(second)))
            raise Mismatch(f"a second run printed other state lines (first difference in line {differing + 1})")

    wanted_exit = case.get("exit", 0)
    if result.returncode != wanted_exit:
        raise Mismatch(f"exit code {result.returncode}, wanted {wanted_exit}\n{report}")
    for text in case.get("stderr", []):
        if text not in result.stderr:
            raise Mismatch(f"standard error lacks {text!r}\n{report}")
    if case.get("stdoutEmpty") and result.stdout:
        raise Mismatch(f"standard output should be empty, got {short(result.stdout)}")

    for shot in case.get("shots", []):
        path = os.path.join(out, shot)
        if not os.path.isfile(path):
            raise Mismatch(f"the shot {path} was not written\n{report}")
        size = png_size(path)
        if "shotSize" in case and size != case["shotSize"]:
            raise Mismatch(f"the shot {path} is {size}, wanted {case['shotSize']}")

    lines = [line for line in result.stdout.split("\n") if line]
    states = []
    for i, line in enumerate(lines):
        try:
            state = json.loads(line)
        except json.JSONDecodeError as e:
            raise Mismatch(f"stdout line {i + 1} is not JSON ({e}): {line[:200]}")
        if not isinstance(state, dict):
            raise Mismatch(f"stdout line {i + 1} is not a JSON object")
        check_contract(state, f"state {i + 1}")
        states.append(state)
    if "states" in case:
        patterns = case["states"]
        if len(patterns) != len(states):
            raise Mismatch(f"{len(states)} state lines, the case describes {len(patterns)}\n{report}")
        for i, (pattern, state) in enumerate(zip(patterns, states)):
            try:
                match(pattern, state, f"state {i + 1}")
            except Mismatch as e:
                raise Mismatch(f"{e}\n(scene {state.get('scene')!r}, time {state.get('time')})") from None
    return len(states)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runner", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--work", required=True, help="a folder of this case's own (emptied first)")
    parser.add_argument("--source", required=True, help="the source tree (scripts are relative to it)")
    args = parser.parse_args()
    try:
        count = run_case(args)
    except Mismatch as e:
        print(f"{os.path.basename(args.case)}: FAILED: {e}", file=sys.stderr)
        return 1
    print(f"{os.path.basename(args.case)}: ok ({count} state lines)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
