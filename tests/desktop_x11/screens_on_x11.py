#!/usr/bin/env python3
"""Screenshots of the X11 desktop against the model's own.

    screens_on_x11.py SOURCE BUILD

Xvfb with openbox, trayer at the bottom (an X system tray: no watcher on the
private session bus, so the icon docks by XEmbed) and dunst drawing the
balloons. A host program shows a shaped window (a ring, painted in two
colours), adds a tray icon and shows its balloon; once the window manager
has placed the window the program saves the model's screenshot and ImageMagick's
`import -window root` takes the server's. Inside the window's shape the two
agree pixel for pixel at the window's place; in its hole the server shows
what is below. Both pictures stay in BUILD/desktop_x11_screens.
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_peers import missing, run, wait_for  # noqa: E402

TOOLS = ["/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xprop", "/usr/bin/xwininfo",
         "/usr/bin/dbus-daemon", "/usr/bin/busctl", "/usr/bin/trayer", "/usr/bin/dunst", "/usr/bin/import",
         "/usr/bin/convert"]
SIZE = 121  # the ring: radius 60 round the centre, a hole of radius 20

PROGRAM = '''#plugin "ZPXWinPlugin"
Dim w As New Window
w.Title = "Shaped on X11"
w.Left = 300
w.Top = 200
w.Width = %(size)d
w.Height = %(size)d
Dim g As Graphics = w.Graphics
g.ForeColor = &c3070C0
g.FillRect(0, 0, %(size)d, %(size)d)
g.ForeColor = &cE0A020
g.FillRect(0, 0, %(size)d, 30)
Dim shape As New Picture(%(size)d, %(size)d, 32)
shape.Graphics.ForeColor = &c000000
For y As Integer = 0 To %(size)d - 1
  For x As Integer = 0 To %(size)d - 1
    Dim d As Integer = (x - 60) * (x - 60) + (y - 60) * (y - 60)
    If d <= 3600 And d > 400 Then shape.Graphics.FillRect(x, y, 1, 1)
  Next
Next
Print "shaped: " + Str(w.SetWindowMaskZPX(shape, True, &cFFFFFF))
w.Visible = True

Dim icon As New Picture(16, 16, 32)
icon.Graphics.ForeColor = &c20C050
icon.Graphics.FillRect(0, 0, 16, 16)
icon.Graphics.ForeColor = &cFFFFFF
icon.Graphics.FillRect(5, 5, 6, 6)
Dim mask As New Picture(16, 16, 32)
mask.Graphics.ForeColor = &cFF0000
mask.Graphics.FillRect(0, 0, 16, 16)
Dim tray As New WindowsSystemTrayZPX
tray.ID = 1
tray.Tooltip = "Screens on X11"
tray.BalloonTitle = "Backup finished"
tray.BalloonText = "42 files were copied to the archive"
tray.BalloonMode = 1
tray.BalloonTimeout = 600000
Call tray.SetIconPicture(icon, mask)
Call tray.InstallEvent(w)
Print "added: " + Str(tray.Add)
Print "ready"

' The test says when the window manager has placed the window.
Dim go As FolderItem = GetFolderItem("%(go)s")
While Not go.Exists
  App.DoEvents(20)
Wend
Print "at " + Str(w.Left) + "," + Str(w.Top)
Print "model shot: " + Str(Automation.Screenshot(GetFolderItem("%(model)s")))
For i As Integer = 1 To 100000
  App.DoEvents(20)
Next
'''


def rgb(env, picture, x, y, w, h):
    """The area's pixels as bytes, three a pixel, rows top down."""
    return subprocess.run(["/usr/bin/convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                           "-depth", "8", "rgb:-"], env=env, capture_output=True, check=True).stdout


def main():
    source, build = sys.argv[1], sys.argv[2]
    lacking = missing(TOOLS)
    if lacking:
        print("missing: " + ", ".join(lacking))
        return 1 if os.geteuid() == 0 else 77
    shots = os.path.join(build, "desktop_x11_screens")
    os.makedirs(shots, exist_ok=True)
    model_shot, x11_shot = os.path.join(shots, "model_desktop.png"), os.path.join(shots, "x11_desktop.png")
    for f in (model_shot, x11_shot):
        if os.path.exists(f):
            os.unlink(f)
    def body(peers, folder):
        env = peers.x_server()
        if env is None:
            return ["Xvfb gave no display a client can open; last: " + peers.x_error]
        if not peers.window_manager(env):
            return ["openbox did not start"]
        env["DBUS_SESSION_BUS_ADDRESS"] = peers.bus(folder, "session")
        env["DBUS_SYSTEM_BUS_ADDRESS"] = peers.bus(folder, "system")
        # The tray at the bottom edge, and dunst showing balloons near the top right.
        peers.start(["/usr/bin/trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width",
                     "80", "--height", "24", "--SetDockType", "true", "--tint", "0x303030", "--transparent", "true",
                     "--alpha", "0"], env=env)
        if not wait_for(lambda: subprocess.run(["/usr/bin/xdotool", "search", "--onlyvisible", "--class", "trayer"],
                                               env=env, capture_output=True).returncode == 0, 30):
            return ["trayer did not start"]
        peers.start(["/usr/bin/dunst", "-config", "/dev/null"], env=env)
        if not wait_for(lambda: subprocess.run(["/usr/bin/busctl", "--address=" + env["DBUS_SESSION_BUS_ADDRESS"],
                                                "status", "org.freedesktop.Notifications"], env=env,
                                               capture_output=True).returncode == 0):
            return ["dunst took no notification name"]
        go = os.path.join(folder, "go")
        program = os.path.join(folder, "screens.rbs")
        with open(program, "w") as f:
            f.write(PROGRAM % {"size": SIZE, "go": go, "model": model_shot})
        out = os.path.join(folder, "screens.out")
        with open(out, "wb") as sink:
            peers.start([os.path.join(build, "bin", "rbhost"), "run", "--plugins", os.path.join(build, "plugins"),
                         program], env=env, stdout=sink)
        text = lambda: open(out).read()  # noqa: E731
        failed = []
        if not wait_for(lambda: "ready" in text(), 60):
            return ["the program did not come up:\n" + text()]
        window = []

        def viewable():
            found = subprocess.run(["/usr/bin/xdotool", "search", "--name", "^Shaped on X11$"], env=env,
                                   capture_output=True, text=True).stdout.split()
            if not found:
                return False
            window[:] = found[:1]
            return "IsViewable" in subprocess.run(["/usr/bin/xwininfo", "-id", found[0]], env=env,
                                                  capture_output=True, text=True).stdout
        if not wait_for(viewable, 60):
            return ["the shaped window was not shown"]
        # The balloon: dunst's own window; the icon: docked in trayer.
        if not wait_for(lambda: subprocess.run(["/usr/bin/xdotool", "search", "--classname", "Dunst"], env=env,
                                               capture_output=True).returncode == 0, 30):
            failed.append("no balloon from dunst")
        with open(go, "w"):
            pass
        if not wait_for(lambda: "model shot: True" in text(), 60):
            return ["no model screenshot:\n" + text()]
        info = subprocess.run(["/usr/bin/xwininfo", "-id", window[0]], env=env, capture_output=True,
                              text=True).stdout
        ax = int(info.split("Absolute upper-left X:")[1].split()[0])
        ay = int(info.split("Absolute upper-left Y:")[1].split()[0])
        mx, my = [int(v) for v in text().split("\nat ")[1].split()[0].split(",")]
        subprocess.run(["/usr/bin/import", "-window", "root", x11_shot], env=env, check=True)
        if (mx, my) != (ax, ay):
            failed.append("the model has the window at %d,%d, the server at %d,%d" % (mx, my, ax, ay))
        x11 = rgb(env, x11_shot, ax, ay, SIZE, SIZE)
        model = rgb(env, model_shot, mx, my, SIZE, SIZE)
        inside = differ = hole = 0
        for y in range(SIZE):
            for x in range(SIZE):
                d = (x - 60) ** 2 + (y - 60) ** 2
                i = 3 * (y * SIZE + x)
                if 400 < d <= 3600:
                    inside += 1
                    differ += x11[i:i + 3] != model[i:i + 3]
                elif d <= 300 and x11[i:i + 3] in (b"\x30\x70\xc0", b"\xe0\xa0\x20"):
                    hole += 1
        if inside == 0 or differ:
            failed.append("%d of %d pixels inside the shape differ" % (differ, inside))
        if hole:
            failed.append("%d pixels of the hole show the window" % hole)
        if not failed:
            print("%d pixels of the shaped window agree; screenshots in %s" % (inside, shots))
        return failed

    return run("rbscreens-", body)


if __name__ == "__main__":
    sys.exit(main())
