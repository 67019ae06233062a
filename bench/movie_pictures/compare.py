#!/usr/bin/env python3
"""The contenders of run.sh, each its own process, the same rounds each, taking
turns round by round; wall seconds as median [min-max]; the ratio is the
peer's median over ours against the goal.

compare.py WORK BUILD BENCH "TIMES" [ROUNDS]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402

work, build, bench, times = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split()
count = R.rounds(int(sys.argv[5]) if len(sys.argv) > 5 else 7)
rbhost = os.path.join(build, "bin", "rbhost")
w = lambda name: os.path.join(work, name)  # noqa: E731
quiet = ["ffmpeg", "-nostdin", "-v", "error"]


def timed(*commands):
    def run():
        start = time.perf_counter()
        for c in commands:
            subprocess.run(c, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - start
    return run


ffmpeg_each = [quiet + ["-ss", t, "-i", w("hd20.mov"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra",
                        "-y", "/dev/null"] for t in times]
contenders = {
    "ours_random": timed([rbhost, "run", "--plugins", os.path.join(build, "plugins"), w("pictures.rbs"),
                          w("hd20.mov")]),
    "ffmpeg_random": timed(*ffmpeg_each),
    "libav_random": timed([bench, "libav-random", w("hd20.mov")] + times),
    "ours_all": timed([bench, "engine-all", w("hd10.mov")]),
    "ffmpeg_all": timed(quiet + ["-i", w("hd10.mov"), "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null"]),
    "ours_enc": timed([bench, "engine-rle-encode", w("frames.argb"), "640", "480", "300", w("ours_rle.mov")]),
    "ffmpeg_enc": timed(quiet + ["-f", "rawvideo", "-pix_fmt", "argb", "-s", "640x480", "-r", "30", "-i",
                                 w("frames.argb"), "-c:v", "qtrle", "-y", w("ffmpeg_rle.mov")]),
    "ours_dec": timed([bench, "engine-rle-decode", w("ffmpeg_rle.mov")]),
    "ffmpeg_dec": timed(quiet + ["-i", w("ffmpeg_rle.mov"), "-f", "rawvideo", "-pix_fmt", "argb", "-y",
                                 "/dev/null"]),
}
runs = R.interleaved(count, contenders)
median = {name: R.spread(r)[0] for name, r in runs.items()}

rows = [
    ("20 random 1080p frames: MoviePictureZPX in a host program", "ours_random", None, None),
    ("20 x ffmpeg -ss T -frames:v 1", "ffmpeg_random", "ours_random", 3.0),
    ("libavcodec seek-and-decode loop", "libav_random", "ours_random", 0.9),
    ("every frame of 10 s 1080p in order: engine into a graphics world", "ours_all", None, None),
    ("ffmpeg -f rawvideo -pix_fmt bgra", "ffmpeg_all", "ours_all", 1.0),
    ("300 pictures 640x480 into 'rle ': engine", "ours_enc", None, None),
    ("ffmpeg -c:v qtrle", "ffmpeg_enc", "ours_enc", 1.0),
    ("decoding that 'rle ' movie: engine", "ours_dec", None, None),
    ("ffmpeg's qtrle decoder to argb", "ffmpeg_dec", "ours_dec", 1.0),
]
print(f"{count} rounds each, interleaved")
print("| contender | seconds, median [min-max] | their time / ours |")
print("|---|---|---|")
for label, name, ours, goal in rows:
    ratio = R.against(median[name] / median[ours], goal) if ours else ""
    print(f"| {label} | {R.cell(runs[name], 3)} | {ratio} |")
