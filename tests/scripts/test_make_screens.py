#!/usr/bin/env python3
"""scripts/make_screens.py: its usage, and the screens of install/ that it
regenerates byte for byte (into a temporary directory).

    test_make_screens.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
SCRIPT = os.path.join(SOURCE, "scripts", "make_screens.py")


def run(*args, cwd):
    return subprocess.run([sys.executable, SCRIPT, *args], cwd=cwd, capture_output=True)


class MakeScreens(unittest.TestCase):
    def test_without_a_directory_it_shows_its_usage(self):
        with tempfile.TemporaryDirectory() as work:
            for args in ((), ("one", "two")):
                with self.subTest(args=args):
                    result = run(*args, cwd=work)
                    self.assertEqual(result.returncode, 2)
                    self.assertTrue(result.stderr.startswith(b"usage: make_screens.py DIRECTORY\n"),
                                    result.stderr)
                    self.assertEqual(result.stdout, b"")
            self.assertEqual(os.listdir(work), [])

    def test_it_regenerates_the_installed_screens(self):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "out")
            os.mkdir(out)
            result = run(out, cwd=work)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["ptable.dat", "wpoker.dat"])
            for name in ("ptable.dat", "wpoker.dat"):
                with self.subTest(name=name):
                    with open(os.path.join(SOURCE, "install", name), "rb") as f:
                        installed = f.read()
                    with open(os.path.join(out, name), "rb") as f:
                        made = f.read()
                    self.assertEqual(made, installed)
            self.assertEqual(os.listdir(work), ["out"])

    def test_a_missing_directory_is_an_error(self):
        with tempfile.TemporaryDirectory() as work:
            result = run(os.path.join(work, "missing"), cwd=work)
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"cannot write", result.stderr)
            self.assertEqual(os.listdir(work), [])


if __name__ == "__main__":
    unittest.main()
