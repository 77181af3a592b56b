#!/usr/bin/env python3
"""Plants bugs one at a time and tells which ones the tests catch.

Reads files of planted bugs (tests/mutants/*.bugs): blocks separated by a
blank line, lines starting with '#' are comments, and each block holds

    why: what the bug does
    file: a path in the tree
    find: one line's text, which must occur exactly once in the file
    put: the text that replaces it (may be empty)
    tests: a ctest -R regex for the tests to run (optional: all of them)

Each bug is applied alone to a copy of the tree, which is built and tested
and then put back; the copy and its build directory are kept between bugs
and between runs, so that each build is incremental. A bug is caught when a
test fails or the tests outlive the timeout, survived when every test
passes, and bad when its block is malformed, its text is not found or found
more than once, its tests match none, or the tree does not build with it.
The tree is first built and tested without any bug: a tree that fails then
catches nothing. The tests that look at the tree rather than at the program
(the configure tests, built with warnings as errors, and the check that each
planted bug's text is in the tree) are left out (--exclude).

Exit status: 0 when every bug was caught, 1 when one survived or was bad,
2 when the run could not be made (the arguments, the tree without bugs).
"""

import argparse
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KEYS = ("why", "file", "find", "put", "tests")
REQUIRED = ("file", "find", "put")
DEFAULT_TIMEOUT = 1200
# Tests that look at the tree rather than at what the program does: the
# build with warnings as errors of the configure tests, and the check that
# every planted bug's text is in the tree, which a planted bug takes away.
DEFAULT_EXCLUDE = r"^(Configure|Mutants)\."
# The tests the report names for a caught bug: the first few tell which.
NAMED_FAILURES = 3


class Bug:
    def __init__(self, bugs_file, line):
        self.bugs_file = bugs_file
        self.line = line
        self.fields = {}
        self.problem = None  # why the block is bad, once known

    def where(self):
        return f"{self.bugs_file}:{self.line}"

    def why(self):
        return self.fields.get("why", "")


def parse_bugs(path, text):
    """The blocks of one file, in order; a malformed one has its problem."""
    bugs = []
    bug = None
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw.rstrip("\r")
        if line.strip() == "":
            bug = None
            continue
        if line.startswith("#"):
            continue
        if bug is None:
            bug = Bug(path, number)
            bugs.append(bug)
        if bug.problem:
            continue
        key, colon, value = line.partition(":")
        if not colon or key not in KEYS:
            bug.problem = f"line {number} is not one of {', '.join(k + ':' for k in KEYS)}"
            continue
        if key in bug.fields:
            bug.problem = f"line {number} gives '{key}' a second time"
            continue
        bug.fields[key] = value[1:] if value.startswith(" ") else value
    for bug in bugs:
        if bug.problem:
            continue
        missing = [key for key in REQUIRED if key not in bug.fields]
        if missing:
            bug.problem = "the block has no " + " and no ".join(k + ": line" for k in missing)
        elif bug.fields["find"] == "":
            bug.problem = "an empty find:"
        elif "tests" in bug.fields and not valid_regex(bug.fields["tests"]):
            bug.problem = f"tests: '{bug.fields['tests']}' is not a regular expression"
    return bugs


def valid_regex(text):
    try:
        re.compile(text)
        return text != ""
    except re.error:
        return False


def check_in_tree(bug, tree):
    """Sets the bug's problem when its file or text is not as it must be."""
    if bug.problem:
        return
    name = bug.fields["file"]
    path = os.path.normpath(os.path.join(tree, name))
    if os.path.isabs(name) or not path.startswith(os.path.normpath(tree) + os.sep):
        bug.problem = f"file: {name} is not a path inside the tree"
        return
    if not os.path.isfile(path):
        bug.problem = f"file: {name} is not in the tree"
        return
    with open(path, encoding="utf-8", errors="surrogateescape") as source:
        count = source.read().count(bug.fields["find"])
    if count != 1:
        found = "not found" if count == 0 else f"found {count} times"
        bug.problem = f"the text of find: is {found} in {name}"


def tracked_files(source):
    """The tree's files as git knows them: tracked, or new and not ignored."""
    listing = subprocess.run(
        ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, stdout=subprocess.PIPE).stdout
    names = [name for name in listing.decode("utf-8", "surrogateescape").split("\0") if name]
    return sorted(name for name in names if os.path.isfile(os.path.join(source, name)))


def same_bytes(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def sync_copy(source, copy):
    """Makes the copy hold the tree's files; a file already the same is left
    alone, so that its build stays valid. Also undoes a bug left behind."""
    names = tracked_files(source)
    manifest = os.path.join(copy, ".mutate-files")
    os.makedirs(copy, exist_ok=True)
    if os.path.exists(manifest):
        with open(manifest, encoding="utf-8", errors="surrogateescape") as listing:
            for old in set(listing.read().split("\0")) - set(names):
                if old and os.path.isfile(os.path.join(copy, old)):
                    os.remove(os.path.join(copy, old))
    for name in names:
        origin = os.path.join(source, name)
        target = os.path.join(copy, name)
        if os.path.isfile(target) and same_bytes(origin, target):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(origin, target)
        # Newer than whatever was built from the file before.
        os.utime(target)
    with open(manifest, "w", encoding="utf-8", errors="surrogateescape") as listing:
        listing.write("\0".join(names))


def kill_leftovers(build):
    """Ends the processes of the build's programs still running after a
    timeout (a program on a pseudo-terminal has a session of its own)."""
    build = os.path.realpath(build) + os.sep
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe").startswith(build):
                os.kill(int(entry), signal.SIGKILL)
        except OSError:
            pass


def run_logged(command, cwd, env, timeout, log):
    """Runs the command with its output appended to the log; its exit
    status, or None when it outlived the timeout and was killed."""
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"$ {command if isinstance(command, str) else ' '.join(command)}\n")
        out.flush()
        process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   shell=isinstance(command, str), start_new_session=True)
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None
        except BaseException:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise


class Runner:
    def __init__(self, args):
        self.args = args
        self.copy = os.path.join(args.work, "tree")
        self.build = os.path.join(args.work, "build")
        self.logs = os.path.join(args.work, "logs")
        os.makedirs(self.logs, exist_ok=True)
        self.env = dict(os.environ, MUTANT_TREE=self.copy, MUTANT_BUILD=self.build,
                        MUTANT_JOBS=str(args.jobs))

    def build_tree(self, log):
        """True when the copy builds."""
        if self.args.build_command:
            return run_logged(self.args.build_command, self.copy, self.env, None, log) == 0
        if not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            configure = ["cmake", "-S", self.copy, "-B", self.build,
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
            if run_logged(configure, self.copy, self.env, None, log) != 0:
                return False
        command = ["cmake", "--build", self.build, f"-j{self.args.jobs}"]
        return run_logged(command, self.copy, self.env, None, log) == 0

    def test_tree(self, tests, log):
        """'passed', 'failed: NAMES', 'timed out', or 'no tests'."""
        env = dict(self.env, MUTANT_TESTS=tests or "")
        if self.args.test_command:
            status = run_logged(self.args.test_command, self.copy, env, self.args.timeout, log)
            if status is None:
                kill_leftovers(self.build)
                return "timed out"
            return "passed" if status == 0 else "failed"
        start = os.path.getsize(log)
        command = ["ctest", "--test-dir", self.build, f"-j{self.args.jobs}", "--output-on-failure",
                   "--timeout", str(self.args.timeout)]
        if tests:
            command += ["-R", tests]
        if self.args.exclude:
            command += ["-E", self.args.exclude]
        status = run_logged(command, self.copy, env, self.args.timeout, log)
        if status is None:
            kill_leftovers(self.build)
            return "timed out"
        with open(log, encoding="utf-8", errors="replace") as out:
            out.seek(start)
            output = out.read()
        if "No tests were found" in output:
            return "no tests"
        if status == 0:
            return "passed"
        failed = re.findall(r"^\s*\d+ - (\S+)", output.split("The following tests FAILED:")[-1],
                            re.M)
        if not failed:
            return "failed"
        named = ", ".join(failed[:NAMED_FAILURES])
        more = f" and {len(failed) - NAMED_FAILURES} more" if len(failed) > NAMED_FAILURES else ""
        return f"failed: {named}{more}"

    def log_for(self, label):
        log = os.path.join(self.logs, re.sub(r"[^A-Za-z0-9_.-]+", "_", label) + ".log")
        with open(log, "w", encoding="utf-8"):
            pass
        return log

    def baseline(self, bugs):
        """Builds and tests the copy without any bug; None when it passes,
        else what went wrong."""
        selections = {bug.fields.get("tests") for bug in bugs}
        tests = None if None in selections else "|".join(f"({s})" for s in sorted(selections))
        log = self.log_for("without-bugs")
        if not self.build_tree(log):
            return f"the tree does not build (see {log})"
        result = self.test_tree(tests, log)
        return None if result == "passed" else f"its tests {result} (see {log})"

    def try_bug(self, bug, index):
        """The verdict: ('caught' | 'survived' | 'bad', detail)."""
        path = os.path.join(self.copy, bug.fields["file"])
        with open(path, "rb") as source:
            original = source.read()
        find = bug.fields["find"].encode("utf-8", "surrogateescape")
        put = bug.fields["put"].encode("utf-8", "surrogateescape")
        log = self.log_for(f"{index:03d}-{os.path.basename(bug.bugs_file)}-{bug.line}")
        try:
            with open(path, "wb") as target:
                target.write(original.replace(find, put, 1))
            if not self.build_tree(log):
                return "bad", f"the tree does not build with it (see {log})"
            result = self.test_tree(bug.fields.get("tests"), log)
        finally:
            with open(path, "wb") as target:
                target.write(original)
        if result == "no tests":
            return "bad", f"tests: '{bug.fields['tests']}' matches no test"
        if result == "passed":
            return "survived", f"every test passed (see {log})"
        return "caught", result


def read_all_bugs(paths):
    bugs = []
    for path in paths:
        try:
            with open(path, encoding="utf-8", errors="surrogateescape") as text:
                bugs += parse_bugs(path, text.read())
        except OSError as error:
            print(f"mutate: cannot read {path}: {error.strerror}", file=sys.stderr)
            sys.exit(2)
    return bugs


def report(verdict, bug, detail):
    print(f"{verdict:<9} {bug.where()}  {bug.why()}" + (f": {detail}" if detail else ""), flush=True)


def default_work(source):
    tag = hashlib.sha1(os.path.realpath(source).encode()).hexdigest()[:12]
    return os.path.join(tempfile.gettempdir(), f"vornalix-mutants-{os.getuid()}-{tag}")


def parse_arguments():
    top = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    parser = argparse.ArgumentParser(
        prog="mutate.sh", description=__doc__.split("\n\n")[0],
        epilog="The logs of each bug's build and tests are kept in WORK/logs.")
    parser.add_argument("bugs", nargs="+", metavar="FILE.bugs", help="files of planted bugs")
    parser.add_argument("--source", default=top, help="the tree (default: this checkout)")
    parser.add_argument("--work", help="where the copy and its build are kept "
                        "(default: a directory of the system's temporary directory)")
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT,
                        help=f"seconds for the tests of one bug (default {DEFAULT_TIMEOUT})")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("VORNALIX_JOBS", "6")),
                        help="parallel build and test jobs (default: VORNALIX_JOBS, else 6)")
    parser.add_argument("--exclude", default=DEFAULT_EXCLUDE,
                        help="a ctest -E regex for tests never run "
                        f"(default '{DEFAULT_EXCLUDE}'; '' runs them all)")
    parser.add_argument("--check", action="store_true",
                        help="only read the files and look for each text in the tree: "
                        "nothing is copied, built or tested")
    parser.add_argument("--no-baseline", action="store_true",
                        help="do not build and test the tree without bugs first")
    parser.add_argument("--build-command", help="a shell command that builds the copy, "
                        "run in it, instead of cmake")
    parser.add_argument("--test-command", help="a shell command that tests the copy, run in it "
                        "with MUTANT_TESTS set to the bug's tests: regex, instead of ctest")
    args = parser.parse_args()
    args.source = os.path.realpath(args.source)
    args.work = os.path.realpath(args.work or default_work(args.source))
    return args


def main():
    args = parse_arguments()
    bugs = read_all_bugs(args.bugs)
    if args.check:
        for bug in bugs:
            check_in_tree(bug, args.source)
            report("bad" if bug.problem else "applies", bug, bug.problem)
        bad = sum(1 for bug in bugs if bug.problem)
        print(f"mutate: {len(bugs)} bugs, {bad} bad")
        return 1 if bad else 0

    runner = Runner(args)
    sync_copy(args.source, runner.copy)
    for bug in bugs:
        check_in_tree(bug, runner.copy)
    good = [bug for bug in bugs if not bug.problem]
    if good and not args.no_baseline:
        print("mutate: building and testing the tree without bugs", flush=True)
        failure = runner.baseline(good)
        if failure:
            print(f"mutate: without any bug, {failure}: nothing can be caught", file=sys.stderr)
            return 2
    counts = {"caught": 0, "survived": 0, "bad": 0}
    for index, bug in enumerate(bugs, start=1):
        started = time.monotonic()
        if bug.problem:
            verdict, detail = "bad", bug.problem
        else:
            verdict, detail = runner.try_bug(bug, index)
            detail += f" ({time.monotonic() - started:.0f} s)"
        counts[verdict] += 1
        report(verdict, bug, detail)
    print(f"mutate: {len(bugs)} bugs: {counts['caught']} caught, {counts['survived']} survived, "
          f"{counts['bad']} bad")
    return 0 if counts["caught"] == len(bugs) else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
