#!/usr/bin/env python3
"""rbhost repl on a terminal: the prompt, line editing (a character rubbed out,
an earlier line brought back with the up arrow), a block over several lines,
and the history kept in ~/.rbhost_history. Each step waits for what it checks.

usage: repl_terminal_test.py BUILD
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
version = subprocess.run([os.path.join(build, "bin", "rbhost"), "--version"], capture_output=True, text=True).stdout
if "line editing: libedit" not in version:
    # Reported as skipped (ctest's code 77), with the reason where scripts/test.sh lists skips.
    os.makedirs(os.path.join(build, "Testing", "skipped"), exist_ok=True)
    with open(os.path.join(build, "Testing", "skipped", "repl_terminal.txt"), "w") as f:
        f.write("repl_terminal: rbhost was built without libedit (install libedit-dev)\n")
    print("skipped: rbhost was built without libedit")
    sys.exit(77)
home = tempfile.mkdtemp(prefix="repl_home.")
pid, fd = pty.fork()
if pid == 0:
    env = {k: v for k, v in os.environ.items() if not k.startswith("RB_")}
    env.update(HOME=home, TERM="xterm")
    os.execve(os.path.join(build, "bin", "rbhost"), ["rbhost", "repl", "--plugins", os.path.join(build, "plugins")], env)

seen = b""


def wait_for(marker, limit=60):
    """Reads the terminal until `marker` has come after what was already checked."""
    global seen
    deadline = time.monotonic() + limit
    while marker not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            sys.exit(f"FAIL: no {marker!r} on the terminal; it shows:\n{seen.decode(errors='replace')}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                sys.exit(f"FAIL: the terminal closed before {marker!r}:\n{seen.decode(errors='replace')}")
            seen += chunk
    seen = seen[seen.index(marker) + len(marker):]


def send(text):
    os.write(fd, text)


wait_for(b"rb> ")
send(b"Dim x As Integer = 6\r")
wait_for(b"rb> ")
send(b"x * 8\x7f9\r")  # the 8 rubbed out
wait_for(b"54")
wait_for(b"rb> ")
send(b"\x1b[A\r")  # the line before, again
wait_for(b"54")
wait_for(b"rb> ")
send(b"If x > 5 Then\r")
wait_for(b"..> ")
send(b'Print "big"\r')
wait_for(b"..> ")
send(b"End If\r")
wait_for(b"big")
wait_for(b"rb> ")
send(b"\x04")  # Ctrl-D
deadline = time.monotonic() + 60
while True:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        break
    if time.monotonic() > deadline:
        os.kill(pid, 9)
        sys.exit(f"FAIL: rbhost repl did not end on Ctrl-D; the terminal shows after the last prompt:\n{seen!r}")
    if select.select([fd], [], [], 0.1)[0]:
        try:
            seen += os.read(fd, 4096)
        except OSError:
            pass
if os.WEXITSTATUS(status) != 0:
    sys.exit(f"FAIL: rbhost repl exited {status}")
history = open(os.path.join(home, ".rbhost_history"), "rb").read()
for entry in (b"Dim\\040x\\040As\\040Integer\\040=\\0406", b"x\\040*\\0409", b"End\\040If"):
    if entry not in history:
        sys.exit(f"FAIL: {entry!r} is not in the history file:\n{history!r}")
shutil.rmtree(home, ignore_errors=True)
print("repl on a terminal: editing, history and blocks work")
