#!/usr/bin/env python3
"""The committed animator controllers are exactly what their generator writes, and the
check that says so notices a hand edit, a lost file and a stray one."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("DINO_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FOLDER = os.path.join(SOURCE, "content", "controllers")
GENERATOR = os.path.join(FOLDER, "make_controllers.py")


def run_check(folder):
    return subprocess.run([sys.executable, GENERATOR, "--check", "--dir", folder], capture_output=True, text=True)


class GeneratedControllers(unittest.TestCase):
    def test_the_committed_json_is_what_the_generator_writes(self):
        r = run_check(FOLDER)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_the_check_names_each_file_that_went_out_of_step(self):
        cases = [
            ("a hand edit", lambda d: self.edit(d, "rap.json"), "differs from the generator: rap.json"),
            ("a lost file", lambda d: os.remove(os.path.join(d, "anky.json")), "missing: anky.json"),
            ("a stray file", lambda d: self.write(d, "stego.json", "{}\n"), "not written by the generator: stego.json"),
        ]
        for what, spoil, complaint in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                for name in os.listdir(FOLDER):
                    if name.endswith(".json"):
                        shutil.copy(os.path.join(FOLDER, name), d)
                self.assertEqual(run_check(d).returncode, 0)
                spoil(d)
                r = run_check(d)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(complaint, r.stdout)
                self.assertEqual(len(r.stdout.splitlines()), 2, r.stdout)  # the file, then what to do

    @staticmethod
    def edit(folder, name):
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text.replace('"duration": 0.2', '"duration": 0.25', 1))

    @staticmethod
    def write(folder, name, text):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    unittest.main()
