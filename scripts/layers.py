#!/usr/bin/env python3
"""Fails on an #include that goes against the layers written in CONVENTIONS.md.

Each folder of src/ stands in one numbered layer of the list under "## Layers";
a file may include its own folder and the folders of lower layers, never a
folder of its own layer or of a higher one, and nothing in engine/ includes a
folder outside it. A forward declaration of a class is held to the same rule
as an include of the folder that defines it, since a loop hides behind one as
well. A folder missing from the list fails too, so a new one gets its place.

Usage: layers.py [--root DIR]   (DIR holds CONVENTIONS.md and src/; default: this repository)
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# At the start of a line only: a nested class is its enclosing class's business.
DEFINITION = re.compile(r"^(?:class|struct)\s+(\w+)\s*(?:[:{]|final\b|$)")
DECLARATION = re.compile(r"^(?:class|struct)\s+(\w+)\s*;")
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
        if (
            folder.endswith("/")
            and path.startswith(folder)
            and (best is None or len(folder) > len(best))
        ):
            best = folder
    return best


def sources(src, layers):
    """(path under src/, its folder or None, its lines) for every source file."""
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith(SOURCES):
                path = os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    yield path, folder_of(path, layers), f.read().splitlines()


def verdict(here, there, layers):
    """Why a file of folder `here` may not use folder `there`, or None when it may."""
    if there == here:
        return None
    if here.startswith("engine/") and not there.startswith("engine/"):
        return "the engine uses no game code"
    if layers[there] == layers[here]:
        return f"of its own layer {layers[here]}"
    if layers[there] > layers[here]:
        return f"of layer {layers[there]} above its {layers[here]}"
    return None


def check(root):
    layers = read_layers(os.path.join(root, "CONVENTIONS.md"))
    files = sorted(sources(os.path.join(root, "src"), layers))
    # Where each class is defined; a name defined in two folders tells nothing.
    defined = {}
    for path, here, lines in files:
        for line in lines:
            m = DEFINITION.match(line)
            if m and here is not None:
                defined.setdefault(m.group(1), set()).add(here)
    faults = []
    for path, here, lines in files:
        if here is None:
            faults.append(f"src/{path}: its folder has no layer in CONVENTIONS.md")
            continue
        for number, line in enumerate(lines, 1):
            where = f"src/{path}:{number}: {here}"
            if m := INCLUDE.match(line):
                # A name without a folder is the file's own folder's or generated.
                if "/" not in m.group(1):
                    continue
                there = folder_of(m.group(1), layers)
                if there is None:
                    faults.append(f"{where} includes {m.group(1)}, a folder with no layer")
                elif why := verdict(here, there, layers):
                    faults.append(f"{where} includes {m.group(1)}, {why}")
            elif m := DECLARATION.match(line):
                folders = defined.get(m.group(1), set())
                if len(folders) == 1 and (why := verdict(here, next(iter(folders)), layers)):
                    faults.append(f"{where} declares {m.group(1)} of {next(iter(folders))}, {why}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument(
        "--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    )
    faults = check(parser.parse_args().root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} uses against the layers in CONVENTIONS.md", file=sys.stderr)
        return 1
    print("layers: every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
