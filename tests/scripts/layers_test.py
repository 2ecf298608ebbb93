#!/usr/bin/env python3
"""scripts/layers.py on small trees: it must pass what keeps to the layers and
name each use that does not."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "layers", os.path.join(HERE, "..", "..", "scripts", "layers.py")
)
layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layers)

DOC = """\
# Conventions

## Layers

Text around the list is free; only the names before a colon count.

1. `engine/`: the core, with `engine/net/` in it
2. `common/`
3. `ball/`, `paddles/`: siblings
4. `match/`
5. `engine/sdl/`: a backend
6. `main.cpp`

## Next

1. `scenes/`: not a layer, this list is another section's
"""

# Files every case starts from; all of them keep to the layers.
BASE = {
    "engine/engine.h": '#pragma once\n#include "engine/net/net.h"\n',
    "engine/net/net.h": '#pragma once\n#include "engine/engine.h"\n',
    "engine/sdl/app.cpp": '#include "engine/engine.h"\n#include "glyphs.inc"\n',
    "common/flags.h": '#pragma once\n#include "engine/net/net.h"\nclass Flags : public Behaviour {};\n',
    "ball/ball.h": '#pragma once\n#include "common/flags.h"\n#include <vector>\nclass Ball {\n    struct Inner;\n};\n',
    "paddles/paddle.h": "#pragma once\nclass Paddle {};\n",
    "match/controller.h": '#pragma once\n#include "ball/ball.h"\n#include "paddles/paddle.h"\nclass Controller\n    : public Flags {};\n',
    "main.cpp": '#include "engine/sdl/app.h"\n#include "match/controller.h"\n',
}

CASES = [
    # (what, files added or replaced, the faults expected: a part of each line)
    ("a tree that keeps to the layers", {}, []),
    (
        "an include of a higher layer",
        {"common/bad.h": '#include "match/controller.h"\n'},
        ["src/common/bad.h:1: common/ includes match/controller.h, of layer 4 above its 2"],
    ),
    (
        "an include of a sibling",
        {"ball/bad.cpp": '#include "ball/ball.h"\n#include "paddles/paddle.h"\n'},
        ["src/ball/bad.cpp:2: ball/ includes paddles/paddle.h, of its own layer 3"],
    ),
    (
        "game code including a backend",
        {"match/bad.cpp": '#include "engine/sdl/app.h"\n'},
        ["match/ includes engine/sdl/app.h, of layer 5 above its 4"],
    ),
    (
        "the engine including game code",
        {"engine/sdl/bad.cpp": '#include "common/flags.h"\n'},
        ["engine/sdl/ includes common/flags.h, the engine uses no game code"],
    ),
    (
        "a folder with no layer",
        {"online/play.cpp": '#include "common/flags.h"\n'},
        ["src/online/play.cpp: its folder has no layer"],
    ),
    (
        "an include of a folder with no layer",
        {"match/bad.cpp": '#include "scenes/look.h"\n'},
        ["match/ includes scenes/look.h, a folder with no layer"],
    ),
    (
        "a forward declaration of a higher layer's class",
        {"paddles/bad.h": "namespace rally {\nclass Controller;\nstruct Ball;\n}\n"},
        [
            "src/paddles/bad.h:2: paddles/ declares Controller of match/, of layer 4 above its 3",
            "src/paddles/bad.h:3: paddles/ declares Ball of ball/, of its own layer 3",
        ],
    ),
    (
        "a forward declaration of a lower layer's class",
        {"match/ok.h": "class Flags;\nclass Paddle;\n"},
        [],
    ),
    (
        "an indented declaration is a nested class's",
        {"paddles/ok.h": "class P {\n    class Controller;\n};\n"},
        [],
    ),
    (
        "a commented include counts for nothing",
        {"common/ok.h": '// #include "match/controller.h"\n'},
        [],
    ),
]


class LayersTest(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory(prefix="layers_") as root:
            with open(os.path.join(root, "CONVENTIONS.md"), "w") as f:
                f.write(DOC)
            for path, text in files.items():
                full = os.path.join(root, "src", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            return layers.check(root)

    def test_cases(self):
        for what, added, expected in CASES:
            with self.subTest(what):
                faults = self.check({**BASE, **added})
                self.assertEqual(len(faults), len(expected), faults)
                for fault, part in zip(faults, expected):
                    self.assertIn(part, fault)

    def test_a_doc_without_the_list_is_an_error(self):
        with tempfile.TemporaryDirectory(prefix="layers_") as root:
            with open(os.path.join(root, "CONVENTIONS.md"), "w") as f:
                f.write("# Conventions\n\n1. `engine/`\n")
            with self.assertRaises(SystemExit):
                layers.check(root)


if __name__ == "__main__":
    unittest.main()
