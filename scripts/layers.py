#!/usr/bin/env python3
"""Fails on an #include that goes against the layers written in CONVENTIONS.md.

Each folder of src/ stands in one numbered layer of the list under "## Layers";
a file may include its own folder and the folders of lower layers, never a
folder of its own layer or of a higher one, and nothing in engine/ includes a
folder outside it. A folder missing from the list fails too, so a new one gets
its place.

Usage: layers.py [--root DIR]   (DIR holds CONVENTIONS.md and src/; default: this repository)
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ITEM = re.compile(r"^(\d+)\.\s+(.*)")
FOLDER = re.compile(r"`([a-z_/]+/|main\.cpp)`")
SOURCES = (".h", ".cpp", ".inc")


def read_layers(doc):
    """Folder ("engine/sdl/", "main.cpp") -> its layer, from the numbered list under "## Layers"."""
    layers = {}
    inside = False
    with open(doc, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## Layers"
                continue
            m = ITEM.match(line) if inside else None
            if not m:
                continue
            # Only what stands before the first colon names folders; the rest says what they are.
            for folder in FOLDER.findall(m.group(2).split(":")[0]):
                if folder in layers:
                    raise SystemExit(f"layers: {folder} is listed twice in {doc}")
                layers[folder] = int(m.group(1))
    if not layers:
        raise SystemExit(f"layers: no numbered list under '## Layers' in {doc}")
    return layers


def folder_of(path, layers):
    """The listed folder a path under src/ belongs to: the longest listed prefix."""
    if path in layers:
        return path
    best = None
    for folder in layers:
        if folder.endswith("/") and path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root):
    layers = read_layers(os.path.join(root, "CONVENTIONS.md"))
    src = os.path.join(root, "src")
    faults = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")
            here = folder_of(path, layers)
            if here is None:
                faults.append(f"src/{path}: its folder has no layer in CONVENTIONS.md")
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    # A name without a folder is the file's own folder's or generated.
                    if not m or "/" not in m.group(1):
                        continue
                    there = folder_of(m.group(1), layers)
                    where = f"src/{path}:{number}: {here} includes {m.group(1)}"
                    if there is None:
                        faults.append(f"{where}, a folder with no layer")
                    elif there == here:
                        continue
                    elif here.startswith("engine/") and not there.startswith("engine/"):
                        faults.append(f"{where}: the engine includes no game code")
                    elif layers[there] == layers[here]:
                        faults.append(f"{where}, of its own layer {layers[here]}")
                    elif layers[there] > layers[here]:
                        faults.append(f"{where}, of layer {layers[there]} above its {layers[here]}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    faults = check(parser.parse_args().root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} includes against the layers in CONVENTIONS.md", file=sys.stderr)
        return 1
    print("layers: every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
