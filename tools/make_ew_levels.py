#!/usr/bin/env python3
"""Writes the generated Emberway demo levels level_11 .. level_40.

Each is a variant of a hand-made level with the same blocks, hazards and
triggers in the same places, so it plays along the same path:

- "swapped": every moon block becomes a star block and back (shape and cube
  image), so the same path takes the other button at each step;
- "slower": the darkness's collapse interval (the tag-10010 marker's x, 1 s
  when the level has none) grows by a factor, which only leaves more time.

Tutorial words are left out of the variants (they name the hand-made
level's shapes); the bases carry no story dialog, so neither does the last
level of the list. The entries of lv.plist and times.plist for these files
are written by hand (docs/levels.md).

    python3 tools/make_ew_levels.py            # rewrite the files
    python3 tools/make_ew_levels.py --check    # exit 1 when one is stale
"""

import argparse
import copy
import json
import os
import sys

PUBLISH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "publish")

# Hand-made levels without a story dialog, in the order the variants use them.
BASES = ["1", "2", "3", "5", "6", "8", "9", "hazards"]
# Rounds over the bases: (swapped, collapse-interval factor).
ROUNDS = [(True, 1.0), (False, 1.25), (True, 1.25), (True, 1.5)]
FIRST_NUMBER = 11
COUNT = 30

TAG_CUBE = 1
TAG_COLLAPSE_INTERVAL = 10010
DEFAULT_COLLAPSE_INTERVAL = 1.0
SHAPES = {"1": "2", "2": "1"}
CUBES = {"wisp_cube_moon.png": "wisp_cube_star.png", "wisp_cube_star.png": "wisp_cube_moon.png"}


def variants():
    """(level number, base entry, swapped, factor) of every generated level."""
    out = []
    for k in range(COUNT):
        swapped, factor = ROUNDS[k // len(BASES)]
        out.append((FIRST_NUMBER + k, BASES[k % len(BASES)], swapped, factor))
    return out


def swap_block(node):
    for prop in node.get("properties", []):
        if prop.get("name") == "type" and prop.get("value") in SHAPES:
            prop["value"] = SHAPES[prop["value"]]
    for child in node.get("children", []):
        if child.get("tag") == TAG_CUBE and child.get("image") in CUBES:
            child["image"] = CUBES[child["image"]]


def is_tutorial(node):
    return node.get("class") == "QFTrigger" and "t:showTut," in node.get("name", "")


def slow_down(children, factor):
    for node in children:
        if node.get("tag") == TAG_COLLAPSE_INTERVAL:
            x = node["position"][0]
            if x > 0:
                node["position"][0] = round(x * factor, 3)
            return
    marker = {"kind": "node", "tag": TAG_COLLAPSE_INTERVAL,
              "position": [round(DEFAULT_COLLAPSE_INTERVAL * factor, 3), 0]}
    children.insert(0, marker)


def make(base_doc, swapped, factor):
    doc = copy.deepcopy(base_doc)
    children = [c for c in doc["root"]["children"] if not is_tutorial(c)]
    if swapped:
        for node in children:
            if node.get("class") == "EWBlock":
                swap_block(node)
    if factor != 1.0:
        slow_down(children, factor)
    doc["root"]["children"] = children
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only compare, write nothing")
    args = parser.parse_args()
    stale = []
    for number, base, swapped, factor in variants():
        with open(os.path.join(PUBLISH, "level_%s.scene" % base), encoding="utf-8") as f:
            text = make(json.load(f), swapped, factor)
        path = os.path.join(PUBLISH, "level_%d.scene" % number)
        current = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                current = f.read()
        if current == text:
            continue
        if args.check:
            stale.append(os.path.basename(path))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("stale generated levels (run tools/make_ew_levels.py): " + " ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
