#!/usr/bin/env python3
"""Runs every rbhost and movieinfo command that a README.md of the tree and
docs/ (the manual pages included) show, and fails when one no longer works
(exits non-zero). Commands of a build (build/bin/...) run against this build;
installed ones (`rbhost ...`, /usr/share/doc/rbhost/...) against the build
installed into a fresh prefix. Synopsis lines (FILE, PLUGIN, [--json] ...) are
forms, not commands, and are left out; optional arguments in brackets are left
out of the command. The build and test commands themselves (scripts/*.sh,
cmake, cpack) are what runs this test and the install test; they are not run
here.

usage: docs_commands_test.py SOURCE BUILD
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, build = (os.path.abspath(a) for a in sys.argv[1:3])

ROFF = [("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\"), ("\\(co", "\u00a9")]
# A command begins with the command, or pipes into it.
COMMAND = re.compile(r"^((build/bin/|/usr/bin/)?(rbhost|movieinfo)\s|(echo|printf) .*\|\s*(build/bin/)?rbhost\s)")
PLACEHOLDER = re.compile(r"(^|[\s\[|])[A-Z][A-Z_]*(?=[\s\].|,]|$)")


def documents():
    # Every README of the tree; build folders and hidden ones are not the tree.
    for root, dirs, files in os.walk(source):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")) and
                         not os.path.exists(os.path.join(root, d, "CMakeCache.txt")))
        if "README.md" in files and os.path.relpath(root, source).split(os.sep)[0] != "docs":
            yield os.path.relpath(os.path.join(root, "README.md"), source)
    for root, _, files in os.walk(os.path.join(source, "docs")):
        for f in sorted(files):
            if f.endswith(".md") or re.search(r"\.\d$", f):
                yield os.path.relpath(os.path.join(root, f), source)


def shown_commands(path):
    """(line number, command) for each command the document shows."""
    text = open(os.path.join(source, path), encoding="utf-8").read().splitlines()
    man = re.search(r"\.\d$", path) is not None
    fenced = in_nf = False
    for n, line in enumerate(text, 1):
        candidates = []
        if man:
            if line.startswith(".nf"):
                in_nf = True
            elif line.startswith(".fi"):
                in_nf = False
            elif in_nf:
                for a, b in ROFF:
                    line = line.replace(a, b)
                candidates.append(line)
        else:
            if line.startswith("```"):
                fenced = not fenced
                continue
            if line.startswith("    ") or fenced:
                candidates.append(line.strip())
            # Inline code of at least three words: `build/bin/rbhost run examples/x.rbs`.
            candidates += [c for c in re.findall(r"`([^`]+)`", line) if len(c.split()) >= 3]
        for c in candidates:
            c = c.strip()
            if not COMMAND.search(c + " "):
                continue
            c = re.sub(r"\s+#\s.*$", "", c)  # a comment after the command
            unquoted = re.sub(r"'[^']*'|\"[^\"]*\"", "", c)
            if PLACEHOLDER.search(unquoted) or "[options]" in c or "|-" in c or "..." in c:
                continue  # a synopsis
            if re.fullmatch(r"(\S*/)?rbhost run(\s+--[\w-]+)*", c):
                continue  # options named, no program: a mention, not a command
            c = re.sub(r"\s*\[[^\]]*\]", "", c)  # optional arguments left out
            yield n, c


def main():
    work = tempfile.mkdtemp(prefix="docs_commands.")
    try:
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        photo = os.path.join(work, "photo.jpg")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48",
                        "-frames:v", "1", photo], check=True)
        program = os.path.join(work, "program.rbs")
        with open(program, "w") as f:
            f.write('Print "a program"\n')
        movie = os.path.join(build, "test_movies", "ffmpeg_small.mov")
        words = {"movie.mov": movie, "clip.mov": movie, "photo.jpg": photo, "saved.mov": os.path.join(work, "saved.mov"),
                 "program.rbs": program, "p.rbs": program, "prog.rbs": program, "x.png": photo,
                 "sheet.png": os.path.join(work, "sheet.png")}
        env = {k: v for k, v in os.environ.items() if not k.startswith("RB_")}
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
        # Temporary files and named objects of this run only: examples use fixed names.
        env["TMPDIR"] = os.path.join(work, "tmp")
        env["RB_PLATFORM_RUNTIME_DIR"] = os.path.join(work, "objects")
        os.makedirs(env["TMPDIR"])
        ran = failed = 0
        for doc in documents():
            for n, c in shown_commands(doc):
                cmd = re.sub(r"(?<![\w/.-])build/", build + "/", c)
                cmd = cmd.replace("/usr/share/", prefix + "/share/").replace("/usr/bin/", prefix + "/bin/")
                cmd = " ".join(words.get(w, w) if not w.startswith(("'", '"')) else w for w in cmd.split(" "))
                r = subprocess.run(["bash", "-c", cmd], cwd=source, env=env, capture_output=True, text=True,
                                   errors="replace", timeout=120)
                ran += 1
                if r.returncode != 0:
                    failed += 1
                    print(f"FAIL {doc}:{n}: {c}\n  exit {r.returncode}\n  {(r.stdout + r.stderr).strip()[-600:]}")
                else:
                    print(f"ok   {doc}:{n}: {c}")
        print(f"{ran} commands, {failed} failed")
        return 1 if failed or ran < 10 else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
