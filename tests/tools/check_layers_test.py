#!/usr/bin/env python3
"""The layer check on small trees of its own: each include, however it is written,
counts for the library whose folder holds the file it names."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layers.py")

# Headers of the fixture tree: a higher library (mainwnd), a lower one (tessel41)
# and the views' own private header.
HEADERS = {
    "mainwnd/include/mainwnd/tvscale.h": "#pragma once\n",
    "tessel41/include/tessel41/dib.h": "#pragma once\n",
    "views/src/grid.h": "#pragma once\n",
    "views/include/views/viewall.h": "#pragma once\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**HEADERS, **files}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stderr


class CheckLayersTest(unittest.TestCase):
    def test_each_include_counts_for_the_folder_of_the_file_it_names(self):
        cases = [
            # (what, include line in views/src/viewall.cpp, passes)
            ("by library name, upwards", '#include "mainwnd/tvscale.h"', False),
            ("relative path, upwards", '#include "../../mainwnd/include/mainwnd/tvscale.h"', False),
            ("relative path through its own folder, upwards",
             '#include "../include/../../mainwnd/include/mainwnd/tvscale.h"', False),
            ("angle brackets, upwards", "#include <mainwnd/tvscale.h>", False),
            ("by library name, downwards", '#include "tessel41/dib.h"', True),
            ("relative path, downwards", '#include "../../tessel41/include/tessel41/dib.h"', True),
            ("its own private header", '#include "grid.h"', True),
            ("its own header by a relative path", '#include "../include/views/viewall.h"', True),
            ("a system header", "#include <QString>", True),
        ]
        for what, line, passes in cases:
            with self.subTest(what):
                code, err = run({"views/src/viewall.cpp": line + "\n"})
                self.assertEqual(code == 0, passes, err)
                if not passes:
                    self.assertIn("views/src/viewall.cpp: views includes mainwnd, which is not below it", err)

    def test_a_name_found_next_to_the_file_is_that_file(self):
        # The compiler takes the file beside the including one before the include
        # folders: this "mainwnd/tvscale.h" is the views' own.
        code, err = run({
            "views/src/viewall.cpp": '#include "mainwnd/tvscale.h"\n',
            "views/src/mainwnd/tvscale.h": "#pragma once\n",
        })
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    unittest.main()
