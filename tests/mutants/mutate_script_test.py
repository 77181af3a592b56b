#!/usr/bin/env python3
"""The planted-bug script over a tree of three small files, with a build and
a test command of its own that take a moment: each kind of verdict comes out
as it must, every bug is taken back before the next, and the exit status
says whether one survived or was bad.

    mutate_script_test.py PATH/TO/mutate.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

# The program: its build fails on a line that says BROKEN; its tests fail
# when the answer is not 42, when the check is not 1 (but only when the
# tests asked for are "strict"), and hang on a line that says HANG.
VALUES = "answer 42\ncheck 1\nnote: nothing\ntwice\ntwice\n"
BUILD = "! grep -q BROKEN values.txt\n"
TEST = """grep -q '^answer 42$' values.txt || exit 1
if grep -q HANG values.txt; then sleep 30; fi
if [ "$MUTANT_TESTS" = strict ]; then grep -q '^check 1$' values.txt || exit 1; fi
exit 0
"""

FIRST_BUGS = """# A comment before the first block.
why: the answer off by one
file: values.txt
find: answer 42
put: answer 41

why: only a note changed
file: values.txt
find: note: nothing
put: note: something

why: a text that is not there
file: values.txt
find: answer 43
put: answer 44

why: a text found twice
file: values.txt
find: twice
put: once

why: the tree does not build
file: values.txt
find: note: nothing
put: BROKEN
"""

SECOND_BUGS = """why: the tests hang
file: values.txt
# A comment inside a block.
find: note: nothing
put: HANG

why: the check changed, with the strict tests
file: values.txt
find: check 1
put: check 2
tests: strict

why: the check changed, with all the tests
file: values.txt
find: check 1
put: check 2

why: the answer taken out
file: values.txt
find: answer 42
put:

why: a key it does not know
file: values.txt
find: answer 42
take: answer 0

why: no put
file: values.txt
find: answer 42

why: a file that is not there
file: other.txt
find: answer 42
put: answer 0
"""

# (verdict, file, line of the block) in the order of the report.
EXPECTED = [
    ("caught", "first.bugs", 2),
    ("survived", "first.bugs", 7),
    ("bad", "first.bugs", 12),
    ("bad", "first.bugs", 17),
    ("bad", "first.bugs", 22),
    ("caught", "second.bugs", 1),
    ("caught", "second.bugs", 7),
    ("survived", "second.bugs", 13),
    ("caught", "second.bugs", 18),
    ("bad", "second.bugs", 23),
    ("bad", "second.bugs", 28),
    ("bad", "second.bugs", 32),
]


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def verdicts(output):
    """(verdict, file name, line) of each report line."""
    found = []
    for line in output.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("caught", "survived", "bad", "applies"):
            name, _, number = parts[1].rpartition(":")
            found.append((parts[0], os.path.basename(name), int(number)))
    return found


class MutateScriptTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        top = self.scratch.name
        self.tree = os.path.join(top, "tree")
        os.makedirs(self.tree)
        subprocess.run(["git", "init", "-q", self.tree], check=True)
        write(os.path.join(self.tree, "values.txt"), VALUES)
        write(os.path.join(self.tree, "build.sh"), BUILD)
        write(os.path.join(self.tree, "test.sh"), TEST)
        self.first = os.path.join(top, "first.bugs")
        self.second = os.path.join(top, "second.bugs")
        write(self.first, FIRST_BUGS)
        write(self.second, SECOND_BUGS)
        self.work = os.path.join(top, "work")

    def tearDown(self):
        self.scratch.cleanup()

    def run_script(self, *arguments):
        command = [sys.executable, SCRIPT, "--source", self.tree, "--work", self.work,
                   "--build-command", "sh build.sh", "--test-command", "sh test.sh",
                   "--timeout", "2", *arguments]
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=120)

    def test_each_verdict_and_the_copy_put_back(self):
        run = self.run_script(self.first, self.second)
        self.assertEqual(verdicts(run.stdout), EXPECTED, run.stdout)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn("12 bugs: 4 caught, 2 survived, 6 bad", run.stdout)
        with open(os.path.join(self.work, "tree", "values.txt"), encoding="utf-8") as copy:
            self.assertEqual(copy.read(), VALUES, "the last bug was not taken back")
        with open(os.path.join(self.tree, "values.txt"), encoding="utf-8") as source:
            self.assertEqual(source.read(), VALUES, "the tree itself was changed")

    def test_all_caught_is_success(self):
        caught = os.path.join(self.scratch.name, "caught.bugs")
        write(caught, FIRST_BUGS.split("\n\n")[0] + "\n")
        run = self.run_script(caught)
        self.assertEqual(verdicts(run.stdout), [("caught", "caught.bugs", 2)], run.stdout)
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_a_tree_that_fails_without_bugs_catches_nothing(self):
        write(os.path.join(self.tree, "values.txt"), "answer 0\n")
        caught = os.path.join(self.scratch.name, "caught.bugs")
        write(caught, "file: values.txt\nfind: answer 0\nput: answer 1\n")
        run = self.run_script(caught)
        self.assertEqual(run.returncode, 2, run.stdout)
        self.assertEqual(verdicts(run.stdout), [], run.stdout)
        self.assertIn("without any bug", run.stdout)

    def test_the_check_alone_builds_nothing(self):
        run = self.run_script("--check", self.first)
        self.assertEqual(verdicts(run.stdout),
                         [("applies", "first.bugs", 2), ("applies", "first.bugs", 7),
                          ("bad", "first.bugs", 12), ("bad", "first.bugs", 17),
                          ("applies", "first.bugs", 22)], run.stdout)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertFalse(os.path.exists(self.work), "the check made a copy")


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
