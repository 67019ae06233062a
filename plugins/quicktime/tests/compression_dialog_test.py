#!/usr/bin/env python3
"""The compression settings dialog of a picture movie track, answered on the desktop.

    compression_dialog_test.py BUILD_DIR

Runs compression_dialog.rbs, compares what it prints with
compression_dialog.expected, and reads the movie it saved with the
settings chosen in the dialog with ffprobe and ffmpeg: one Photo JPEG
track of three 64 x 48 frames that decode; and a screenshot of the
dialog: the selected rows (Photo JPEG, the third compressor; High, the
fourth quality step) drawn light blue, 128 x 20 each, the quality list
160 pixels right of the compressor list.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "support"))
from png_pixels import read_png  # noqa: E402


def highlights(path):
    """Bounding boxes (left, top, right, bottom) of the light blue runs, one a row of the screen."""
    width, height, pixel = read_png(path)
    boxes = []
    for y in range(height):
        x = 0
        while x < width:
            if pixel(x, y) == SELECTED:
                start = x
                while x < width and pixel(x, y) == SELECTED:
                    x += 1
                # Text drawn over a row breaks its run: join runs of one row.
                for b in boxes:
                    if b[3] >= y - 1 and b[0] <= start <= b[2] + 12:
                        b[0], b[2], b[3] = min(b[0], start), max(b[2], x), y + 1
                        break
                else:
                    boxes.append([start, y, x, y + 1])
            x += 1
    return sorted(tuple(b) for b in boxes)


SELECTED = (0x99, 0xC9, 0xFF)


def probe(path, entries):
    command = ["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries", entries,
               "-of", "csv=p=0", path]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()


def main():
    build = sys.argv[1]
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("%s: got %r, expected %r" % (what, got, want))

    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([os.path.join(build, "bin", "rbhost"), "run", "--plugins", os.path.join(build, "plugins"),
                              "compression_dialog.rbs", tmp],
                             cwd=HERE, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        with open(os.path.join(HERE, "compression_dialog.expected"), "rb") as f:
            want = f.read()
        if run.returncode != 0 or run.stdout != want:
            sys.stdout.write("exit %d\n--- stdout ---\n%s--- expected ---\n%s--- stderr ---\n%s" % (
                run.returncode, run.stdout.decode(errors="replace"), want.decode(), run.stderr.decode(errors="replace")))
            return 1
        flat = os.path.join(tmp, "flat.mov")
        expect("streams", probe(flat, "stream=codec_tag_string,codec_name,width,height,nb_read_frames"),
               ["mjpeg,jpeg,64,48,3"])
        decoded = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", flat, "-f", "rawvideo", "-pix_fmt", "rgb24",
                                  "-"], check=True, capture_output=True).stdout
        expect("decoded bytes", len(decoded), 64 * 48 * 3 * 3)
        # The third frame's blue is 200 everywhere (within JPEG's error).
        third = decoded[2 * 64 * 48 * 3:]
        blues = [third[i + 2] for i in range(0, len(third), 3)]
        boxes = highlights(os.path.join(tmp, "dialog.png"))
        expect("selected rows", len(boxes), 2)
        if len(boxes) == 2:
            (cl, ct, cr, cb), (ql, qt, qr, qb) = boxes
            expect("row sizes", (cr - cl, cb - ct, qr - ql, qb - qt), (128, 20, 128, 20))
            expect("quality list offset", ql - cl, 160)
            expect("High one row lower than Photo - JPEG", qt - ct, 20)
        expect("third frame blue near 200", abs(sum(blues) / len(blues) - 200) < 4, True)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
