"""The desktop backends' peers for the Python tests, as desktop_peers.h gives
them to the C++ ones: Xvfb on a display it picks itself (started again when
the display it announced takes no client), openbox (started again when it
stalls), private dbus-daemons and python3-dbusmock on them. Every process
started is ended by Peers.stop().
"""
import os
import shutil
import subprocess
import tempfile
import time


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
        self.procs = []

    def x_server(self, screen="1024x768x24", dpi=0):
        """Xvfb; the environment with DISPLAY naming it, or None (self.x_error says why)."""
        self.x_error = ""
        for attempt in range(20):
            if attempt:
                time.sleep(min(0.25 * attempt, 2.0))  # servers starting elsewhere on the machine settle
            r, w = os.pipe()
            argv = ["/usr/bin/Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"]
            if dpi:
                argv += ["-dpi", str(dpi)]
            with tempfile.TemporaryFile() as log:
                xvfb = subprocess.Popen(argv, pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=log)
                self.procs.append(xvfb)
                os.close(w)
                display = ":" + os.read(r, 32).decode().strip()
                os.close(r)
                env = dict(os.environ, DISPLAY=display)
                if display != ":" and subprocess.run(["/usr/bin/xprop", "-root", "-len", "0", "_NET_SUPPORTED"],
                                                     env=env, capture_output=True).returncode == 0:
                    return env
                xvfb.kill()
                xvfb.wait()
                log.seek(0)
                self.x_error = f"display {display!r}: " + log.read().decode(errors="replace")[-600:]
        return None

    def window_manager(self, env):
        """openbox, ready once it published its client list; False if it never was."""
        for _ in range(4):
            wm = self.start(["/usr/bin/openbox", "--sm-disable"], env=env)
            if wait_for(lambda: b"window id" in subprocess.run(
                    ["/usr/bin/xprop", "-root", "_NET_CLIENT_LIST"], env=env, capture_output=True).stdout, 15):
                return True
            wm.kill()
            wm.wait()
        return False

    def bus(self, folder, name):
        """A dbus-daemon listening in folder; its address."""
        address = "unix:path=" + os.path.join(folder, name)
        p = self.start(["/usr/bin/dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                        "--nopidfile", "--address=" + address, "--print-address=1"], stdout=subprocess.PIPE)
        p.stdout.readline()  # printed once it listens
        return address

    def mock(self, env, args, address, name):
        """python3 -m dbusmock ARGS, up once NAME is owned on the bus."""
        self.start(["/usr/bin/python3", "-m", "dbusmock"] + args, env=env)
        return wait_for(lambda: owned(env, address, name))


def owned(env, address, name):
    r = subprocess.run(["/usr/bin/busctl", "--address=" + address, "status", name], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return r.returncode == 0


def missing(tools):
    """What of tools (paths, and "python3-dbusmock") is not installed."""
    out = [t for t in tools if t.startswith("/") and not os.access(t, os.X_OK)]
    if "python3-dbusmock" in tools and subprocess.run(["/usr/bin/python3", "-c", "import dbusmock"],
                                                      stderr=subprocess.DEVNULL).returncode:
        out.append("python3-dbusmock")
    return out


def run(prefix, body):
    """body(peers, folder) with a fresh folder; every peer is ended and the
    folder removed after it. Its result: 0 passed, 1 failed."""
    peers = Peers()
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        failed = body(peers, folder)
    finally:
        peers.stop()
        shutil.rmtree(folder, ignore_errors=True)
    if failed:
        print("failed: " + "; ".join(failed))
        return 1
    return 0
