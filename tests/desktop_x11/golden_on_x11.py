#!/usr/bin/env python3
"""The desktop's golden host programs again, on the real desktop backends.

    golden_on_x11.py SOURCE BUILD

Starts Xvfb with openbox, a private session bus (dbusmock's notification
daemon, a StatusNotifierWatcher object) and a private bus standing in for the
system bus (dbusmock's logind and upower), then runs each desktop golden
program of tests/lang with DISPLAY and the bus addresses set, so `rbhost run`
(default --desktop auto) mirrors it on X11: the same output must come out.
One more program shows its window, another takes keys typed with xdotool into
its KeyDown event, another opens a console, and xdotool looks
for the window and for the terminal showing the console under their titles.
Every peer is killed at the end.
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_peers import missing, run, wait_for  # noqa: E402

PROGRAMS = ["desktop_basics", "windows_window_events", "windows_tray_icon", "windows_tray_installation",
            "windows_tray_old_shell", "windows_tray_no_shell", "windows_power_aware", "windows_shaped_window",
            "windows_system", "windows_system_functions"]
TOOLS = ["/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xprop", "/usr/bin/dbus-daemon",
         "/usr/bin/xterm", "/usr/bin/busctl"]


def main():
    source, build = sys.argv[1], sys.argv[2]
    lacking = missing(TOOLS + ["python3-dbusmock"])
    if lacking:
        print("missing: " + ", ".join(lacking))
        return 1 if os.geteuid() == 0 else 77
    def body(peers, folder):
        env = peers.x_server()
        if env is None:
            return ["Xvfb gave no display a client can open; last: " + peers.x_error]
        if not peers.window_manager(env):
            return ["openbox did not start"]
        session, system = peers.bus(folder, "session"), peers.bus(folder, "system")
        env["DBUS_SESSION_BUS_ADDRESS"], env["DBUS_SYSTEM_BUS_ADDRESS"] = session, system
        mocks = [(["--template", "notification_daemon"], session, "org.freedesktop.Notifications"),
                 (["--system", "--template", "logind"], system, "org.freedesktop.login1"),
                 (["--system", "--template", "upower"], system, "org.freedesktop.UPower"),
                 (["org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"],
                  session, "org.kde.StatusNotifierWatcher")]
        for args, address, name in mocks:
            if not peers.mock(env, args, address, name):
                return ["dbusmock did not come up: " + name]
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
        # Keys typed into the focused window reach its KeyDown event.
        program = os.path.join(folder, "keys.rbs")
        with open(program, "w") as f:
            f.write('Class Typed Inherits Window\n'
                    '  Event KeyDown(Key As String) As Boolean\n'
                    '    Print "key " + Str(Asc(Key))\n'
                    '    Return True\n'
                    '  End Event\n'
                    'End Class\n'
                    'Dim w As New Typed\nw.Title = "Typed into"\nw.Visible = True\nPrint "shown"\n'
                    'For i As Integer = 1 To 100000\nApp.DoEvents(20)\nNext\n')
        out = os.path.join(folder, "keys.out")
        with open(out, "wb") as sink:
            host = peers.start([os.path.join(build, "bin", "rbhost"), "run", program], env=env, stdout=sink)
            found = wait_for(lambda: subprocess.run(["/usr/bin/xdotool", "search", "--name", "^Typed into$"], env=env,
                                                    capture_output=True).returncode == 0)
            wanted = "key 72\nkey 105\nkey 33\nkey 13\nkey 28\n"  # H, i, !, Return, Left
            typed = False
            if found:
                window = subprocess.run(["/usr/bin/xdotool", "search", "--name", "^Typed into$"], env=env,
                                        capture_output=True, text=True).stdout.split()[0]
                subprocess.run(["/usr/bin/xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
                subprocess.run(["/usr/bin/xdotool", "type", "--delay", "1", "Hi!"], env=env, capture_output=True)
                subprocess.run(["/usr/bin/xdotool", "key", "--delay", "1", "Return", "Left"], env=env,
                               capture_output=True)
                typed = wait_for(lambda: wanted in open(out).read(), 30)
            host.terminate()
            host.wait()
        if not typed:
            failed.append("keys typed into a window (got %r)" % open(out).read())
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
        if not failed:
            print("%d golden programs, a shown window, keys typed into one and a console in a terminal pass on X11" % len(PROGRAMS))
        return failed

    return run("rbx11-", body)


if __name__ == "__main__":
    sys.exit(main())
