#!/usr/bin/env python3
"""The desktop's golden host programs again, on the real desktop backends.

    golden_on_x11.py SOURCE BUILD

Starts Xvfb with openbox, a private session bus (dbusmock's notification
daemon, a StatusNotifierWatcher object) and a private bus standing in for the
system bus (dbusmock's logind and upower), then runs each desktop golden
program of tests/lang with DISPLAY and the bus addresses set, so `rbhost run`
(default --desktop auto) mirrors it on X11: the same output must come out.
One more program shows its window, another opens a console, and xdotool looks
for the window and for the terminal showing the console under their titles.
Every peer is killed at the end.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAMS = ["desktop_basics", "windows_window_events", "windows_tray_icon", "windows_tray_installation",
            "windows_tray_old_shell", "windows_tray_no_shell", "windows_power_aware", "windows_shaped_window",
            "windows_system", "windows_system_functions"]
TOOLS = ["/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xprop", "/usr/bin/dbus-daemon",
         "/usr/bin/xterm", "/usr/bin/busctl"]


def wait_for(check, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.02)
    return False


class Peers:
    def __init__(self):
        self.procs = []

    def start(self, argv, env=None, stdout=subprocess.DEVNULL):
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


def bus(peers, folder, name):
    address = "unix:path=" + os.path.join(folder, name)
    p = peers.start(["/usr/bin/dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                     "--nopidfile", "--address=" + address, "--print-address=1"], stdout=subprocess.PIPE)
    p.stdout.readline()  # printed once it listens
    return address


def owned(env, address, name):
    r = subprocess.run(["/usr/bin/busctl", "--address=" + address, "status", name], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return r.returncode == 0


def main():
    source, build = sys.argv[1], sys.argv[2]
    missing = [t for t in TOOLS if not os.access(t, os.X_OK)]
    if subprocess.run(["/usr/bin/python3", "-c", "import dbusmock"], stderr=subprocess.DEVNULL).returncode:
        missing.append("python3-dbusmock")
    if missing:
        print("missing: " + ", ".join(missing))
        return 1 if os.geteuid() == 0 else 77
    peers = Peers()
    folder = tempfile.mkdtemp(prefix="rbx11-")
    try:
        # Servers started at the same moment elsewhere on the machine can leave
        # one announcing a display no client can open, or none: start another
        # then, after a pause that lets the other one settle.
        env = None
        for attempt in range(10):
            if attempt:
                time.sleep(0.5)
            r, w = os.pipe()
            xvfb = subprocess.Popen(["/usr/bin/Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp"], pass_fds=(w,), stdin=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            peers.procs.append(xvfb)
            os.close(w)
            display = ":" + os.read(r, 32).decode().strip()
            os.close(r)
            candidate = dict(os.environ, DISPLAY=display)
            if display != ":" and subprocess.run(["/usr/bin/xprop", "-root", "-len", "0", "_NET_SUPPORTED"],
                                                 env=candidate, capture_output=True).returncode == 0:
                env = candidate
                break
            xvfb.kill()
            xvfb.wait()
        if env is None:
            print("Xvfb gave no display a client can open")
            return 1
        ready = False
        for _ in range(4):  # openbox now and then stalls in its start-up
            wm = peers.start(["/usr/bin/openbox", "--sm-disable"], env=env)
            ready = wait_for(lambda: b"window id" in subprocess.run(
                ["/usr/bin/xprop", "-root", "_NET_CLIENT_LIST"], env=env, capture_output=True).stdout, 15)
            if ready:
                break
            wm.kill()
            wm.wait()
        if not ready:
            print("openbox did not start")
            return 1
        session, system = bus(peers, folder, "session"), bus(peers, folder, "system")
        env["DBUS_SESSION_BUS_ADDRESS"], env["DBUS_SYSTEM_BUS_ADDRESS"] = session, system
        mocks = [(["--template", "notification_daemon"], session, "org.freedesktop.Notifications"),
                 (["--system", "--template", "logind"], system, "org.freedesktop.login1"),
                 (["--system", "--template", "upower"], system, "org.freedesktop.UPower"),
                 (["org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"],
                  session, "org.kde.StatusNotifierWatcher")]
        for args, address, name in mocks:
            peers.start(["/usr/bin/python3", "-m", "dbusmock"] + args, env=env)
            if not wait_for(lambda: owned(env, address, name)):
                print("dbusmock did not come up: " + name)
                return 1
        subprocess.run(["/usr/bin/busctl", "--address=" + session, "call", "org.kde.StatusNotifierWatcher",
                        "/StatusNotifierWatcher", "org.freedesktop.DBus.Mock", "AddMethod", "sssss", "",
                        "RegisterStatusNotifierItem", "s", "", ""], env=env, check=True, stdout=subprocess.DEVNULL)
        env["RB_BUILD_DIR"], env["RB_SOURCE_DIR"] = build, source
        env["TMPDIR"] = folder  # the consoles' relay folders go in ours
        failed = []
        for name in PROGRAMS:
            run = subprocess.run([sys.executable, os.path.join(source, "tests", "lang", "run_golden.py"),
                                  os.path.join(source, "tests", "lang", name + ".rbs")], env=env,
                                 capture_output=True, timeout=180)
            if run.returncode:
                failed.append(name)
                sys.stdout.write("--- %s on X11 ---\n%s\n" % (name, run.stdout.decode("utf-8", "replace")))
        # A shown window is on the X server under its title.
        program = os.path.join(folder, "shown.rbs")
        with open(program, "w") as f:
            f.write('Dim w As New Window\nw.Title = "On X11"\nw.Visible = True\nPrint "shown"\n'
                    'For i As Integer = 1 To 100000\nApp.DoEvents(20)\nNext\n')
        host = peers.start([os.path.join(build, "bin", "rbhost"), "run", program], env=env)
        found = wait_for(lambda: subprocess.run(["/usr/bin/xdotool", "search", "--name", "^On X11$"], env=env,
                                                capture_output=True).returncode == 0)
        if not found:
            failed.append("a shown window on the X server")
        host.terminate()
        host.wait()
        # A console opened is shown in a terminal (xterm), titled as the console.
        program = os.path.join(folder, "console.rbs")
        with open(program, "w") as f:
            f.write('#plugin "ZPXWinPlugin"\nDim c As New WindowsConsoleZPX\nc.Title = "Relayed console"\n'
                    'Print "opened: " + Str(c.GotConsole)\n'
                    'For i As Integer = 1 To 100000\nApp.DoEvents(20)\nNext\n')
        host = peers.start([os.path.join(build, "bin", "rbhost"), "run", "--plugins", os.path.join(build, "plugins"),
                            program], env=env)
        found = wait_for(lambda: subprocess.run(["/usr/bin/xdotool", "search", "--name", "^Relayed console$"], env=env,
                                                capture_output=True).returncode == 0)
        if not found:
            failed.append("the console in a terminal")
        host.terminate()
        host.wait()
        if failed:
            print("failed on X11: " + ", ".join(failed))
            return 1
        print("%d golden programs, a shown window and a console in a terminal pass on X11" % len(PROGRAMS))
        return 0
    finally:
        peers.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
