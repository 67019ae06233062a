#!/usr/bin/env python3
"""Reads a shell link (.lnk) as the format's documentation lays it out and
prints its fields as JSON; an outside reader for the tests."""
import json
import struct
import sys

CLSID = bytes.fromhex("0114020000000000c000000000000046")


def zstr(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("utf-8")


def main(path):
    data = open(path, "rb").read()
    size, clsid, flags, attrs, ctime, atime, wtime, fsize, icon, show, hotkey = struct.unpack_from(
        "<I16sIIQQQIiIH", data, 0)
    assert size == 0x4C and clsid == CLSID
    out = {"flags": flags, "attributes": attrs, "creation": ctime, "access": atime, "write": wtime,
           "size": fsize, "icon_index": icon, "show": show, "hotkey": hotkey}
    at = 0x4C
    if flags & 0x1:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:
        info = data[at:at + struct.unpack_from("<I", data, at)[0]]
        _, header, iflags, vol, base, net, suffix = struct.unpack_from("<7I", info, 0)
        if iflags & 1:
            _, dtype, serial, label = struct.unpack_from("<4I", info, vol)
            out["drive_type"], out["serial"] = dtype, serial
            out["label"] = zstr(info, vol + label, False)
            if header >= 0x24:
                base_w, suffix_w = struct.unpack_from("<2I", info, 28)
                out["target"] = zstr(info, base_w, True) + zstr(info, suffix_w, True)
            else:
                out["target"] = zstr(info, base, False) + zstr(info, suffix, False)
        at += len(info)
    wide = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative_path"), (0x10, "working_dir"),
                      (0x20, "arguments"), (0x40, "icon_location")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            n = count * (2 if wide else 1)
            raw = data[at + 2:at + 2 + n]
            out[name] = raw.decode("utf-16-le" if wide else "utf-8")
            at += 2 + n
    blocks = []
    while at + 4 <= len(data):
        bsize = struct.unpack_from("<I", data, at)[0]
        if bsize < 4:
            break
        blocks.append(hex(struct.unpack_from("<I", data, at + 4)[0]))
        at += bsize
    out["extra"] = blocks
    print(json.dumps(out, sort_keys=True))


main(sys.argv[1])
