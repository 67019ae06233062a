#!/usr/bin/env python3
"""scripts/check_layers.py BUILD_DIR: fails when a plug-in, the movie engine
or the platform includes a header of a layer it must not see.

Each include is resolved the way the compiler does (the including file's
folder for quoted names, then the -I folders of compile_commands.json), so
"glue/x.h" that the include path finds in another plug-in counts as well.
  a plug-in: sdk/, bridge/, platform/ and engine public headers, its own
             folder, plugins/shared/
  the engine (movietoolbox/): platform/ public headers and its own folder
  the platform (platform/):  its own folder
  the host (host/):          sdk/, platform/ and engine public headers, its own folder
  the language (lang/):      the host's and the engine's public headers, its own folder
Tests, tools, benchmarks and fuzz targets are not checked: they may use the
internal targets.
"""
import json
import os
import re
import shlex
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
UNCHECKED = {"tests", "tools", "examples"}
# Where a name off the include path (which the build would refuse anyway) is
# looked for, so the report says whose inside it names.
HIDDEN = [os.path.join(ROOT, d) for d in ("movietoolbox/src", "host/src", "host/include", "lang/src", "lang/include", "bridge/src",
                                               "bridge/include", "sdk/include", "tests/support/include", "")] + sorted(
    os.path.join(ROOT, "plugins", d) for d in os.listdir(os.path.join(ROOT, "plugins")))


def rel(path):
    return os.path.relpath(os.path.realpath(path), ROOT)


def unit_of(path):
    """(key, kind) of a repo-relative path, or None when it is not checked."""
    parts = path.split(os.sep)
    if len(parts) < 3 or UNCHECKED & set(parts):
        return None
    if parts[0] == "plugins":
        return ("plugins/" + parts[1], "plug-in")
    if parts[0] == "movietoolbox":
        return ("movietoolbox", "the engine")
    if parts[0] == "platform":
        return ("platform/" + parts[1], "the platform")
    if parts[0] == "host":
        return ("host", "the host")
    if parts[0] == "lang":
        return ("lang", "the language")
    return None


def allowed(key, kind, header):
    if header.startswith(".."):  # outside the tree: the system's
        return True
    parts = header.split(os.sep)
    public_platform = len(parts) > 2 and parts[0] == "platform" and parts[2] == "include"
    if kind == "plug-in":
        return (header.startswith(key + os.sep) or parts[:2] == ["plugins", "shared"]
                or parts[:2] in (["sdk", "include"], ["bridge", "include"], ["movietoolbox", "include"])
                or public_platform)
    if kind == "the engine":
        return parts[0] == "movietoolbox" and parts[1] in ("include", "src") or public_platform
    if kind == "the host":
        return (parts[0] == "host" or parts[:2] in (["sdk", "include"], ["movietoolbox", "include"])
                or public_platform)
    if kind == "the language":
        return parts[0] == "lang" or parts[:2] in (["host", "include"], ["movietoolbox", "include"]) or public_platform
    return parts[0] == "platform"


def include_dirs(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    dirs, i = [], 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-iquote") and i + 1 < len(args):
            dirs.append(args[i + 1])
            i += 1
        elif a.startswith("-I"):
            dirs.append(a[2:])
        elif a.startswith("-iquote"):
            dirs.append(a[7:])
        i += 1
    return [os.path.realpath(os.path.join(entry["directory"], d)) for d in dirs]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    build_real = os.path.realpath(build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        db = json.load(f)
    per_file, per_unit = {}, {}
    for entry in db:
        path = rel(os.path.join(entry["directory"], entry["file"]))
        unit = unit_of(path)
        if unit is None:
            continue
        dirs = include_dirs(entry)
        per_file.setdefault(path, dirs)
        known = per_unit.setdefault(unit[0], [])
        known.extend(d for d in dirs if d not in known)
    faults = 0
    for key in sorted(per_unit):
        for folder, subdirs, files in os.walk(os.path.join(ROOT, key)):
            subdirs[:] = sorted(d for d in subdirs if d not in UNCHECKED)
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = rel(os.path.join(folder, name))
                unit = unit_of(path)
                if unit is None:
                    continue
                dirs = per_file.get(path, per_unit[key])
                with open(os.path.join(ROOT, path), errors="replace") as src:
                    for number, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quoted, name_ = m.group(1) == '"', m.group(2)
                        search = ([os.path.join(ROOT, os.path.dirname(path))] if quoted else []) + dirs
                        found = next((os.path.join(d, name_) for d in search + HIDDEN
                                      if os.path.isfile(os.path.join(d, name_))), None)
                        if found is None or os.path.realpath(found).startswith(build_real + os.sep):
                            continue
                        header = rel(found)
                        if not allowed(unit[0], unit[1], header):
                            print(f"{path}:{number}: includes {name_} ({header}), "
                                  f"which {key}/ ({unit[1]}) must not see")
                            faults += 1
    if faults:
        print(f"{faults} include(s) across the layers")
        return 1
    print(f"layers kept: {sum(1 for _ in per_file)} sources checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
