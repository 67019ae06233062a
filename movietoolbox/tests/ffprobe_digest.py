#!/usr/bin/env python3
"""ffprobe's JSON for one file (options for ffprobe may follow its name), as
plain lines the C++ tests read:
F <format duration seconds>
S <index> <codec_type> <codec_tag_string> <time_base> <nb_frames> <duration_ts>
P <stream_index> <pts> <dts> <duration> <size> <pos> <K or _>"""
import json
import subprocess
import sys

out = subprocess.run(["ffprobe", "-v", "error", "-show_format", "-show_streams", "-show_packets",
                      "-of", "json", *sys.argv[2:], sys.argv[1]], check=True, capture_output=True).stdout
d = json.loads(out)
print("F", d["format"].get("duration", "0"))
for s in d.get("streams", []):
    tag = s.get("codec_tag_string", "none").replace(" ", "_")
    print("S", s["index"], s.get("codec_type", "none"), tag, s.get("time_base", "0/1"),
          s.get("nb_frames", "0"), s.get("duration_ts", "0"))
for p in d.get("packets", []):
    print("P", p["stream_index"], p.get("pts", "N/A"), p.get("dts", "N/A"), p.get("duration", "0"),
          p["size"], p.get("pos", "-1"), "K" if p.get("flags", "").startswith("K") else "_")
