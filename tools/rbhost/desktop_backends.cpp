// `rbhost run --desktop model|x11|auto`: the real Linux desktop behind the
// model. x11 (or auto with a reachable $DISPLAY) mirrors the windows on the
// X server and, where their buses answer, shows tray icons as
// StatusNotifierItems, balloons as notifications, and takes power events
// from logind and UPower; a console opened is shown in a terminal. The
// model stays the logic either way.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop_control.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/power/login_manager.h"
#include "platform/shell/desktop_notifications.h"
#include "platform/shell/status_notifier.h"
#include "rbhost/message_loop.h"

namespace rbtool {
namespace {

// The console shown in a real terminal: the console's relay socket goes in a
// private folder watched on the loop; once a console opens it, a terminal
// runs rb_console_relay (beside rbhost) on it. Someone else's relay
// (RB_CONSOLE_RELAY already set) is left alone.
void ConsoleInTerminal(platform::loop::Loop* loop) {
    if (std::getenv("RB_CONSOLE_RELAY")) return;
    std::string terminal;
    for (const char* t : {"/usr/bin/x-terminal-emulator", "/usr/bin/xterm"})
        if (access(t, X_OK) == 0) {
            terminal = t;
            break;
        }
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (terminal.empty() || n <= 0) return;
    std::string relay = std::string(self, static_cast<size_t>(n));
    relay = relay.substr(0, relay.rfind('/') + 1) + "rb_console_relay";
    if (access(relay.c_str(), X_OK) != 0) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rbconsole-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    char* folder = mkdtemp(name.data());  // mode 0700
    if (!folder) return;
    static std::string dir;
    dir = folder;
    const std::string socket = dir + "/relay";
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder, IN_CREATE) < 0) {
        if (fd >= 0) close(fd);
        rmdir(folder);
        return;
    }
    setenv("RB_CONSOLE_RELAY", socket.c_str(), 1);
    std::atexit([] {
        unlink((dir + "/relay").c_str());
        rmdir(dir.c_str());
    });
    loop->addWatch(fd, platform::loop::kReadable, [fd, terminal, relay, socket](uint32_t) {
        alignas(inotify_event) char buf[4096];
        bool opened = false;
        ssize_t got;
        while ((got = read(fd, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + got;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && std::strcmp(e->name, "relay") == 0) opened = true;
                p += sizeof(inotify_event) + e->len;
            }
        if (!opened) return;
        // Detached (a grandchild), so no terminal is left a zombie here.
        std::vector<const char*> argv{terminal.c_str(), "-e", relay.c_str(), socket.c_str(), nullptr};
        const pid_t child = fork();
        if (child == 0) {
            if (fork() == 0) {
                setsid();
                // Not holding the host's output open (whoever reads it waits for its end).
                const int null = open("/dev/null", O_RDWR);
                for (int to = 0; to < 3; ++to) dup2(null, to);
                execv(argv[0], const_cast<char* const*>(argv.data()));
            }
            _exit(0);
        }
        if (child > 0) waitpid(child, nullptr, 0);
    });
}

}  // namespace

bool StartDesktopBackends(const std::string& choice, bool screenGiven, std::string& error) {
    if (choice == "model") return true;
    if (choice != "x11" && choice != "auto") {
        error = "bad desktop " + choice + " (model, x11 or auto)";
        return false;
    }
    std::string why;
    if (!platform::desktop::x11::DisplayReachable(&why)) {
        if (choice == "auto") return true;
        error = "no X display: " + why;
        return false;
    }
    platform::loop::Loop* loop = &rbhost::HostLoop();
    platform::desktop::AttachLoop(loop);
    if (!platform::desktop::x11::Start(loop, &why, !screenGiven)) {
        error = why;
        return false;
    }
    // Each bus is optional: without it that part stays the model's alone.
    platform::shell::sni::Start(loop, nullptr);
    platform::shell::notifications::Start(loop, nullptr);
    platform::power::logind::Start(loop, nullptr);
    ConsoleInTerminal(loop);
    return true;
}

}  // namespace rbtool
