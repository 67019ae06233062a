#!/usr/bin/env python3
"""A movie player in a window, driven through the desktop's automation.

    player_window_test.py BUILD_DIR

Runs player_window.rbs on a movie ffmpeg makes (one second each of red,
green and blue at 10 frames a second), compares what it prints with
player_window.expected, reads the movies it saved after editing with
ffprobe (durations and the packets that play) and checks pixels of its
screenshots: the frame of the current time and the controller's bar.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "support"))
from png_pixels import read_png  # noqa: E402


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y"] + list(args), check=True)


def probe(path, entries, stream=None):
    command = ["ffprobe", "-v", "error"]
    if stream is not None:
        command += ["-select_streams", str(stream)]
    command += ["-show_entries", entries, "-of", "csv=p=0", path]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()


def played_packets(path, stream):
    """Times (tenths of a second) of the packets that play, not those kept only to decode."""
    out = []
    for line in probe(path, "packet=pts_time,flags", stream):
        pts, flags = line.split(",")
        if "D" not in flags:
            out.append(round(float(pts) * 10))
    return out


# Colour classes of what the player draws.
def colour(p):
    r, g, b = p
    if r > 200 and g < 60 and b < 60:
        return "red"
    if g > 200 and r < 60 and b < 60:
        return "green"
    if p == (208, 208, 208):
        return "bar"
    if p == (32, 32, 32):
        return "glyph"
    if p == (128, 128, 128):
        return "track"
    if p == (0x30, 0x60, 0xC0):
        return "selection"
    if p == (0, 0, 0):
        return "thumb"
    if p == (255, 255, 255):
        return "white"
    return "other %r" % (p,)


def main():
    build = sys.argv[1]
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, expected %r" % (what, got, want))

    with tempfile.TemporaryDirectory() as tmp:
        movie = os.path.join(tmp, "colours.mov")
        paste = os.path.join(tmp, "yellow.mov")
        ffmpeg("-f", "lavfi", "-i", "color=c=red:s=160x120:r=10:d=1", "-f", "lavfi", "-i",
               "color=c=0x00FF00:s=160x120:r=10:d=1", "-f", "lavfi", "-i", "color=c=blue:s=160x120:r=10:d=1",
               "-filter_complex", "[0][1][2]concat=n=3:v=1[v]", "-map", "[v]", "-c:v", "qtrle", "-pix_fmt", "rgb24",
               movie)
        ffmpeg("-f", "lavfi", "-i", "color=c=yellow:s=160x120:r=10:d=0.5", "-c:v", "qtrle", "-pix_fmt", "rgb24", paste)
        run = subprocess.run([os.path.join(build, "bin", "rbhost"), "run", "--plugins", os.path.join(build, "plugins"),
                              "--movie-clock", "manual", "player_window.rbs", movie, paste, tmp],
                             cwd=HERE, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        with open(os.path.join(HERE, "player_window.expected"), "rb") as f:
            want = f.read()
        if run.returncode != 0 or run.stdout != want:
            sys.stdout.write("exit %d\n--- stdout ---\n%s--- expected ---\n%s--- stderr ---\n%s" % (
                run.returncode, run.stdout.decode(errors="replace"), want.decode(), run.stderr.decode(errors="replace")))
            return 1

        # Cleared 1-2 s (green), pasted half a second of yellow at 1 s: the
        # first track plays red, then the pasted time (empty), then blue; the
        # yellow is a track of its own at 1 s. Undone: red then blue.
        pasted = os.path.join(tmp, "pasted.mov")
        undone = os.path.join(tmp, "undone.mov")
        expect("pasted duration", probe(pasted, "format=duration"), ["2.500000"])
        expect("pasted streams", len(probe(pasted, "stream=index")), 2)
        expect("pasted first track", played_packets(pasted, 0), list(range(25)))
        expect("pasted yellow track", played_packets(pasted, 1), list(range(10, 15)))
        expect("undone duration", probe(undone, "format=duration"), ["2.000000"])
        expect("undone streams", len(probe(undone, "stream=index")), 1)
        expect("undone track", played_packets(undone, 0), list(range(20)))

        # The window is at 100,100; the player at 20,10 in it: the movie
        # covers screen x 120..279, y 110..229, the bar y 230..245 (its
        # middle row 238): play button from x 120, slider 140..243, step
        # buttons 248..279.
        _, _, middle = read_png(os.path.join(tmp, "player.png"))
        cases = [
            ((200, 170), "green"), ((120, 110), "green"), ((279, 229), "green"),
            ((119, 170), "white"), ((280, 170), "white"), ((200, 246), "white"),
            ((121, 231), "bar"), ((125, 238), "glyph"),            # the play triangle
            ((150, 238), "track"), ((181, 238), "selection"),       # 0.3 s; 1.2 s inside 1-2 s
            ((190, 238), "thumb"), ((190, 233), "thumb"),           # 1.49 s
            ((250, 238), "glyph"), ((276, 238), "glyph"),           # step back and forward
        ]
        for (x, y), want_colour in cases:
            expect("at 1.49 s, pixel %d,%d" % (x, y), colour(middle(x, y)), want_colour)
        _, _, start = read_png(os.path.join(tmp, "start.png"))
        cases = [
            ((200, 170), "red"), ((140, 238), "thumb"),
            ((250, 238), "track"), ((276, 238), "bar"),             # no step buttons: the slider is longer
        ]
        for (x, y), want_colour in cases:
            expect("at 0 s, pixel %d,%d" % (x, y), colour(start(x, y)), want_colour)
        # Without its bar and moved 40 pixels right: the old place is white again.
        _, _, moved = read_png(os.path.join(tmp, "moved.png"))
        cases = [((125, 170), "white"), ((165, 170), "red"), ((319, 229), "red"), ((320, 170), "white"),
                 ((200, 238), "white"), ((125, 238), "white")]
        for (x, y), want_colour in cases:
            expect("moved, pixel %d,%d" % (x, y), colour(moved(x, y)), want_colour)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
