#!/usr/bin/env python3
"""The layer check on a scratch tree: includes that run up a layer are
caught however they are written (from the root, beside the file with "../",
in angle brackets); includes of the same layer or below pass."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "layers.py")

FILES = {
    "base/low.h": "",
    "base/low.cpp": '#include "base/low.h"\n',
    "app/frame.h": "",
    "app/frame.cpp": '#include "app/frame.h"\n#include "../engine/core/fine.h"\n',
    "engine/core/fine.h": "",
    "engine/core/fine.cpp": '#include "fine.h"\n#include "../../base/low.h"\n#include <base/low.h>\n',
    "engine/core/rooted.cpp": '#include "app/frame.h"\n',
    "engine/core/relative.cpp": '#include "../../app/frame.h"\n',
    "engine/core/angled.cpp": "#include <app/frame.h>\n#include <vector>\n",
}
LIBRARIES = {"base": "base", "app": "app", "engine/core": "engine_core"}


class LayersTest(unittest.TestCase):
    def test_includes_up_a_layer_are_caught_however_written(self):
        with tempfile.TemporaryDirectory() as top:
            for path, text in FILES.items():
                os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(top, path), "w") as f:
                    f.write(text)
            build = os.path.join(top, "build")
            os.makedirs(build)
            commands = []
            for path in FILES:
                if path.endswith(".cpp"):
                    folder = os.path.dirname(path)
                    output = f"{folder}/CMakeFiles/{LIBRARIES[folder]}.dir/{os.path.basename(path)}.o"
                    commands.append({"directory": build, "file": os.path.join(top, path),
                                     "command": f"c++ -I{top} -o {output} -c {os.path.join(top, path)}",
                                     "output": output})
            with open(os.path.join(build, "compile_commands.json"), "w") as f:
                json.dump(commands, f)
            run = subprocess.run([sys.executable, CHECK, build, top], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stderr)
        faults = sorted(run.stderr.splitlines())
        self.assertEqual(len(faults), 4, run.stderr)
        for name in ("angled", "relative", "rooted"):
            self.assertTrue(any(f"engine/core/{name}.cpp includes app/frame.h" in line for line in faults), name)
        # The engine library and the frame's include each other.
        self.assertTrue(any("app and engine_core include each other" in line for line in faults), run.stderr)


if __name__ == "__main__":
    unittest.main()
