#!/usr/bin/env python3
"""Runs one golden host program and compares what it does with the files beside it.

    run_golden.py tests/lang/<name>.rbs

Beside <name>.rbs:
  <name>.expected  expected standard output, byte for byte (required)
  <name>.status    expected exit status (default 0)
  <name>.stderr    expected standard error, byte for byte (optional; unchecked when absent)
  <name>.args      arguments for the program, one line, split like a shell would;
                   variables are expanded as in <name>.flags
  <name>.flags     options for `rbhost run` itself, e.g. --host-version 5.8;
                   $RB_BUILD_DIR and other variables are expanded

The program runs in its own folder as `rbhost run --plugins $RB_BUILD_DIR/plugins <name>.rbs`,
so messages name the file as <name>.rbs.
"""
import difflib
import os
import shlex
import subprocess
import sys


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def diff(label, want, got):
    lines = difflib.unified_diff(
        want.decode("utf-8", "replace").splitlines(True),
        got.decode("utf-8", "replace").splitlines(True),
        "expected " + label, "actual " + label)
    sys.stdout.write("".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    folder, name = os.path.split(program)
    stem = os.path.join(folder, name[:-4] if name.endswith(".rbs") else name)
    build = os.environ.get("RB_BUILD_DIR")
    if not build:
        sys.exit("RB_BUILD_DIR is not set")
    flags = shlex.split(os.path.expandvars((read(stem + ".flags", b"") or b"").decode()))
    args = shlex.split(os.path.expandvars((read(stem + ".args", b"") or b"").decode()))
    command = [os.path.join(build, "bin", "rbhost"), "run", "--plugins", os.path.join(build, "plugins")]
    command += flags + [name] + args
    try:
        run = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    except subprocess.TimeoutExpired:
        print("timed out: " + " ".join(command))
        return 1
    ok = True
    want_out = read(stem + ".expected")
    if want_out is None:
        print("missing " + stem + ".expected")
        ok = False
    elif run.stdout != want_out:
        diff("stdout", want_out, run.stdout)
        ok = False
    want_status = int((read(stem + ".status", b"0") or b"0").decode().strip() or 0)
    if run.returncode != want_status:
        print("exit status %d, expected %d" % (run.returncode, want_status))
        ok = False
    want_err = read(stem + ".stderr")
    if want_err is not None and run.stderr != want_err:
        diff("stderr", want_err, run.stderr)
        ok = False
    if not ok:
        sys.stdout.write("--- stderr ---\n" + run.stderr.decode("utf-8", "replace"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
