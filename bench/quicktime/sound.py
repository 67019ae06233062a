#!/usr/bin/env python3
"""A one-minute movie's sound rendered to a WAV file: rbhost playing it from a
host program into the WAV sink (--audio-out, on the manual movie clock, so
the file takes the sound as fast as it can be made) beside ffmpeg decoding
the same file to WAV. AAC, stereo, at 44.1 and 48 kHz, made by ffmpeg.

sound.py WORKDIR BUILD [ROUNDS]: each round runs every contender once, in
turn, each as its own process; figures are medians of the rounds with
min-max, ms per process; the ratio is ffmpeg's time over ours (goal 1.0).
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402

work, build = sys.argv[1], sys.argv[2]
count = R.rounds(int(sys.argv[3]) if len(sys.argv) > 3 else 11)
rbhost = os.path.join(build, "bin", "rbhost")

# Playing the whole minute in one pass, and in 100 ms passes as a host's loop would.
PROGRAMS = {
    "one pass": "Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie\n"
                "m.Play\nAdvanceMovieClock 61000\nm.Stop\n",
    "100 ms passes": "Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie\n"
                     "m.Play\nFor i As Integer = 1 To 610\nAdvanceMovieClock 100\nNext\nm.Stop\n",
}


def make(rate):
    path = os.path.join(work, f"sound{rate}.mov")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y",
                    "-f", "lavfi", "-i", f"sine=frequency=440:sample_rate={rate}",
                    "-f", "lavfi", "-i", f"sine=frequency=660:sample_rate={rate}",
                    "-filter_complex", "[0][1]amerge=inputs=2[a]", "-map", "[a]",
                    "-t", "60", "-c:a", "aac", "-b:a", "128k", path], check=True)
    return path


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return 1000 * (time.perf_counter() - start)


def seconds_of(wav):
    out = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True).stderr
    for line in out.splitlines():
        if line.startswith("Length (seconds)"):
            return float(line.split(":")[1])
    return -1


programs = {}
for name, text in PROGRAMS.items():
    programs[name] = os.path.join(work, name.replace(" ", "_") + ".rbs")
    with open(programs[name], "w") as f:
        f.write(text)

print(f"a one-minute AAC stereo movie's sound to a WAV file, ms per process: median [min-max] of {count} rounds")
for rate in (44100, 48000):
    movie = make(rate)
    ours_wav, peer_wav = os.path.join(work, "ours.wav"), os.path.join(work, "ffmpeg.wav")
    contenders = {f"rbhost --audio-out, {name}": (lambda p=path: timed(
        [rbhost, "run", "--movie-clock", "manual", "--audio-out", ours_wav, p, movie])) for name, path in programs.items()}
    contenders["ffmpeg -i f -f wav -y out.wav"] = lambda: timed(
        ["ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-f", "wav", "-y", peer_wav])
    if rate != 44100:  # like for like: our output is always 44.1 kHz
        contenders["ffmpeg -i f -ar 44100 -f wav -y out.wav"] = lambda: timed(
            ["ffmpeg", "-nostdin", "-v", "error", "-i", movie, "-ar", "44100", "-f", "wav", "-y", peer_wav])
    for run in contenders.values():
        run()  # the page cache warm for everyone
    if abs(seconds_of(ours_wav) - 60) > 0.05:
        raise SystemExit(f"rbhost wrote {seconds_of(ours_wav)} s, not 60")
    runs = R.interleaved(count, contenders)
    peer = R.spread(runs["ffmpeg -i f -f wav -y out.wav"])[0]
    print(f"  {rate} Hz (ratio: ffmpeg -f wav's time over ours)")
    for name, times in runs.items():
        ratio = "" if name.startswith("ffmpeg") else "  " + R.against(peer / R.spread(times)[0], 1.0)
        print(f"    {name:<44} {R.cell(times, 1)}{ratio}")
    if "ffmpeg -i f -ar 44100 -f wav -y out.wav" in runs:
        like = R.spread(runs["ffmpeg -i f -ar 44100 -f wav -y out.wav"])[0]
        best = min(R.spread(t)[0] for n, t in runs.items() if not n.startswith("ffmpeg"))
        print(f"    ffmpeg resampling to 44.1 kHz too, over ours: {R.no_goal(like / best)}")
