#!/usr/bin/env python3
"""The BBS guides in docs/bbs: each says what it was checked against, the
index links every guide, and every option a guide gives the door on its
command line is one the door has.

    test_bbs_guides.py SOURCE_DIR POKERDOOR
"""
import os
import re
import subprocess
import sys
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
POKERDOOR = sys.argv.pop(1) if len(sys.argv) > 1 else "pokerdoor"
GUIDES = os.path.join(SOURCE, "docs", "bbs")


def read(name):
    with open(os.path.join(GUIDES, name), encoding="utf-8") as f:
        return f.read()


def guide_names():
    return sorted(n for n in os.listdir(GUIDES) if n.endswith(".md") and n != "README.md")


class Guides(unittest.TestCase):
    def test_each_guide_is_checked_and_indexed(self):
        index = read("README.md")
        linked = set(re.findall(r"\]\(([a-z0-9_-]+\.md)\)", index))
        self.assertTrue(guide_names())
        for name in guide_names():
            with self.subTest(guide=name):
                self.assertIn(name, linked, "docs/bbs/README.md does not link it")
                checked = re.search(r"^Checked against: (\S.*)$", read(name), re.MULTILINE)
                self.assertIsNotNone(checked, "no 'Checked against:' line")
        for name in linked:
            with self.subTest(link=name):
                self.assertTrue(os.path.isfile(os.path.join(GUIDES, name)), "a link to no guide")

    def test_the_door_options_the_guides_give_exist(self):
        usage = subprocess.run([POKERDOOR, "--help"], capture_output=True, text=True, check=True).stdout
        known = set(re.findall(r"^\s+(--[a-z]+)", usage, re.MULTILINE))
        self.assertIn("--stdio", known)
        charsets = {"cp437", "utf8", "auto"}
        for name in ["README.md"] + guide_names():
            # The door's command lines: a line that runs pokerdoor, or the
            # argument list of ENiGMA's menu entry.
            lines = [line for line in read(name).splitlines()
                     if "pokerdoor " in line or line.strip().startswith("args:")]
            for line in lines:
                for option, value in re.findall(r"(--[a-z]+)(?:=([^\s\"'`\]|,]*))?", line):
                    with self.subTest(guide=name, line=line.strip(), option=option):
                        self.assertIn(option, known)
                        if option == "--charset" and value and "|" not in value:
                            self.assertIn(value, charsets)


if __name__ == "__main__":
    unittest.main()
