// Desktop options and the control socket. A request is one line
// {"verb": "ClickTrayIcon", "args": [65537, 1, 0, false]}; the answer one line
// {"ok": true, "result": ...} or {"ok": false, "error": "..."}.
#include "desktop_control.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "json.h"
#include "picture_codecs.h"
#include "platform/shell/desktop_picture.h"
#include "platform/desktop/desktop.h"
#include "platform/power/power.h"
#include "platform/shell/notify_icon.h"
#include "platform/system_entries.h"
#include "rbhost/message_loop.h"

namespace rbtool {
namespace {

namespace desktop = platform::desktop;
namespace sh = platform::shell;

// --- a request's values ---

struct Arg {
    enum Kind { Number, Boolean, Text } kind = Number;
    long long number = 0;
    std::string text;
};

bool ParseRequest(const std::string& line, std::string& verb, std::vector<Arg>& args) {
    size_t i = line.find("\"verb\"");
    if (i == std::string::npos) return false;
    i = line.find('"', line.find(':', i));
    if (i == std::string::npos) return false;
    const size_t end = line.find('"', i + 1);
    if (end == std::string::npos) return false;
    verb = line.substr(i + 1, end - i - 1);
    size_t a = line.find("\"args\"");
    if (a == std::string::npos) return true;
    a = line.find('[', a);
    if (a == std::string::npos) return false;
    ++a;
    while (a < line.size()) {
        while (a < line.size() && (line[a] == ' ' || line[a] == ',')) ++a;
        if (a >= line.size() || line[a] == ']') return true;
        Arg arg;
        if (line[a] == '"') {
            arg.kind = Arg::Text;
            ++a;
            while (a < line.size() && line[a] != '"') {
                if (line[a] == '\\' && a + 1 < line.size()) ++a;
                arg.text += line[a++];
            }
            ++a;
        } else if (line.compare(a, 4, "true") == 0 || line.compare(a, 5, "false") == 0) {
            arg.kind = Arg::Boolean;
            arg.number = line[a] == 't';
            a += arg.number ? 4 : 5;
        } else {
            char* stop = nullptr;
            arg.number = std::strtoll(line.c_str() + a, &stop, 10);
            if (stop == line.c_str() + a) return false;
            a = static_cast<size_t>(stop - line.c_str());
        }
        args.push_back(std::move(arg));
    }
    return false;
}

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        else
            out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Rect(const platform::gdi::RECT& r) {
    std::ostringstream o;
    o << "[" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "]";
    return o.str();
}

std::string Bool(bool b) { return b ? "true" : "false"; }

using Verb = std::function<std::string(const std::vector<Arg>&)>;

long long N(const std::vector<Arg>& a, size_t i) { return i < a.size() ? a[i].number : 0; }

const std::map<std::string, Verb>& Verbs() {
    static const std::map<std::string, Verb> verbs = {
        {"SetScreen", [](const auto& a) { return Bool(desktop::SetScreen(int32_t(N(a, 0)), int32_t(N(a, 1)))); }},
        {"SetTaskbar",
         [](const auto& a) {
             return Bool(desktop::SetTaskbar(desktop::Taskbar{uint32_t(N(a, 0)), int32_t(N(a, 1)), N(a, 2) != 0, N(a, 3) != 0}));
         }},
        {"SetCursorPos", [](const auto& a) { return Bool(desktop::SetCursorPos(int32_t(N(a, 0)), int32_t(N(a, 1)))); }},
        {"ClickTrayIcon",
         [](const auto& a) { return Bool(sh::ClickTrayIcon(uint32_t(N(a, 0)), uint32_t(N(a, 1)), int(N(a, 2)), N(a, 3) != 0)); }},
        {"HoverTrayIcon", [](const auto& a) { return Bool(sh::HoverTrayIcon(uint32_t(N(a, 0)), uint32_t(N(a, 1)))); }},
        {"KeySelectTrayIcon", [](const auto& a) { return Bool(sh::KeySelectTrayIcon(uint32_t(N(a, 0)), uint32_t(N(a, 1)))); }},
        {"ContextMenuKey", [](const auto& a) { return Bool(sh::ContextMenuKey(uint32_t(N(a, 0)), uint32_t(N(a, 1)))); }},
        {"ClickBalloon", [](const auto&) { return Bool(sh::ClickBalloon()); }},
        {"CloseBalloon", [](const auto&) { return Bool(sh::CloseBalloon()); }},
        {"TimeOutBalloon", [](const auto&) { return Bool(sh::TimeOutBalloon()); }},
        {"RequestSuspend", [](const auto& a) { return Bool(platform::power::RequestSuspend(N(a, 0) != 0)); }},
        {"RequestStandby", [](const auto& a) { return Bool(platform::power::RequestStandby(N(a, 0) != 0)); }},
        {"Resume", [](const auto&) { platform::power::Resume(); return std::string("null"); }},
        {"BatteryLow", [](const auto&) { platform::power::BatteryLow(); return std::string("null"); }},
        {"ResumeCritical", [](const auto&) { platform::power::ResumeCritical(); return std::string("null"); }},
        {"SetModernPowerSequence",
         [](const auto& a) { platform::power::SetModernPowerSequence(N(a, 0) != 0); return std::string("null"); }},
        {"Screenshot",
         [](const auto& a) {
             // A PNG of the desktop at the path given (the first argument).
             if (a.empty() || a[0].kind != Arg::Text) return std::string("false");
             const auto shot = platform::shell::RenderDesktop();
             const auto png = rbhost::codecs::EncodePng(rbhost::codecs::Image{shot.width, shot.height, shot.pixels});
             std::ofstream out(a[0].text, std::ios::binary | std::ios::trunc);
             out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
             return Bool(!png.empty() && out.good());
         }},
        {"PowerStatusChange", [](const auto&) { platform::power::PowerStatusChange(); return std::string("null"); }},
        {"OEMEvent", [](const auto& a) { platform::power::OEMEvent(int32_t(N(a, 0))); return std::string("null"); }},
        {"TrayIcons",
         [](const auto&) {
             std::string out = "[";
             for (const auto& i : sh::TrayIcons()) {
                 if (out.size() > 1) out += ",";
                 out += "{\"window\":" + std::to_string(i.hwnd) + ",\"id\":" + std::to_string(i.id) +
                        ",\"callback\":" + std::to_string(i.callback) + ",\"version\":" + std::to_string(i.version) +
                        ",\"tip\":" + JsonString(Utf8(i.tip)) + ",\"rect\":" + Rect(i.rect) +
                        ",\"icon\":" + Bool(i.hasIcon) + ",\"focus\":" + Bool(i.focus) + ",\"balloon\":" +
                        (i.hasBalloon ? "{\"shown\":" + Bool(i.balloon.shown) + ",\"title\":" +
                                            JsonString(Utf8(i.balloon.title)) + ",\"text\":" +
                                            JsonString(Utf8(i.balloon.text)) + "}"
                                      : std::string("null")) +
                        "}";
             }
             return out + "]";
         }},
        {"Windows",
         [](const auto&) {
             std::string out = "[";
             for (const auto& w : desktop::Windows()) {
                 if (out.size() > 1) out += ",";
                 std::string region = "null";
                 if (w.hasRegion) {
                     region = "[";
                     for (const auto& r : w.region) region += (region.size() > 1 ? "," : "") + Rect(r);
                     region += "]";
                 }
                 out += "{\"handle\":" + std::to_string(w.hwnd) + ",\"class\":" + JsonString(w.className) +
                        ",\"title\":" + JsonString(w.title) + ",\"rect\":" + Rect(w.rect) + ",\"visible\":" +
                        Bool(w.visible) + ",\"region\":" + region + ",\"icons\":[" + std::to_string(w.smallIcon) +
                        "," + std::to_string(w.bigIcon) + "]}";
             }
             return out + "]";
         }},
        {"ShutdownRequests",
         [](const auto&) {
             std::string out = "[";
             for (const auto& r : desktop::ShutdownRequests()) {
                 if (out.size() > 1) out += ",";
                 out += "{\"mode\":" + std::to_string(r.mode) + ",\"accepted\":" + Bool(r.accepted) + "}";
             }
             return out + "]";
         }},
    };
    return verbs;
}

std::string Answer(const std::string& line) {
    std::string verb;
    std::vector<Arg> args;
    if (!ParseRequest(line, verb, args)) return "{\"ok\":false,\"error\":\"bad request\"}";
    auto it = Verbs().find(verb);
    if (it == Verbs().end()) return "{\"ok\":false,\"error\":" + JsonString("unknown verb " + verb) + "}";
    return "{\"ok\":true,\"result\":" + it->second(args) + "}";
}

// --- the server, on the host's loop ---

struct Client {
    int fd = -1;
    platform::loop::HandleId watch = 0;
    std::string pending;
};

void ServeClient(std::shared_ptr<Client> c, uint32_t ready) {
    char buf[4096];
    const ssize_t n = ::read(c->fd, buf, sizeof buf);
    if (n > 0) {
        c->pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = c->pending.find('\n')) != std::string::npos) {
            const std::string reply = Answer(c->pending.substr(0, nl)) + "\n";
            c->pending.erase(0, nl + 1);
            (void)!::write(c->fd, reply.data(), reply.size());
        }
        return;
    }
    if (n < 0 && errno == EAGAIN && !(ready & platform::loop::kHangup)) return;
    rbhost::HostLoop().remove(c->watch);
    ::close(c->fd);
}

bool StartServer(const std::string& path, std::string& error) {
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) {
        error = "socket path too long";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ::unlink(path.c_str());
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::chmod(path.c_str(), 0600);  // only the user may drive the desktop
    static std::string bound;
    bound = path;
    std::atexit([] { ::unlink(bound.c_str()); });
    rbhost::HostLoop().addWatch(fd, platform::loop::kReadable, [fd](uint32_t) {
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        auto c = std::make_shared<Client>();
        c->fd = client;
        c->watch = rbhost::HostLoop().addWatch(client, platform::loop::kReadable,
                                               [c](uint32_t ready) { ServeClient(c, ready); });
    });
    return true;
}

bool ParseTaskbar(const std::string& v, desktop::Taskbar& t) {
    std::stringstream in(v);
    std::string part;
    std::getline(in, part, ':');
    static const std::map<std::string, uint32_t> edges = {
        {"left", desktop::ABE_LEFT}, {"top", desktop::ABE_TOP}, {"right", desktop::ABE_RIGHT}, {"bottom", desktop::ABE_BOTTOM}};
    auto e = edges.find(part);
    if (e == edges.end()) return false;
    t.edge = e->second;
    std::getline(in, part, ',');
    char* end = nullptr;
    t.thickness = static_cast<int32_t>(std::strtol(part.c_str(), &end, 10));
    if (!end || *end || t.thickness < 1) return false;
    t.autoHide = false;
    t.alwaysOnTop = false;
    while (std::getline(in, part, ',')) {
        if (part == "autohide") t.autoHide = true;
        else if (part == "ontop") t.alwaysOnTop = true;
        else return false;
    }
    return true;
}

}  // namespace

bool ApplyDesktopOptions(std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> kept;
    bool program = false;
    std::string backend = "auto";
    bool screenGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool ours = !program && (a == "--screen" || a == "--taskbar" || a == "--shell-version" ||
                                       a == "--no-entry" || a == "--desktop-control" || a == "--desktop");
        if (!ours) {
            // Options of `run` that take a value keep it beside them.
            if (!program && (a == "--host-version" || a == "--plugins" || a == "--movie-clock") && i + 1 < args.size()) {
                kept.push_back(a);
                kept.push_back(args[++i]);
                continue;
            }
            if (a.rfind("--", 0) != 0) program = true;
            kept.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string v = args[++i];
        if (a == "--screen" || a == "--taskbar") screenGiven = true;
        if (a == "--screen") {
            int w = 0, h = 0;
            char x = 0;
            std::istringstream in(v);
            if (!(in >> w >> x >> h) || x != 'x' || !desktop::SetScreen(w, h)) {
                error = "bad screen " + v + " (WIDTHxHEIGHT)";
                return false;
            }
        } else if (a == "--taskbar") {
            desktop::Taskbar t;
            if (!ParseTaskbar(v, t) || !desktop::SetTaskbar(t)) {
                error = "bad taskbar " + v + " (EDGE:SIZE[,autohide][,ontop])";
                return false;
            }
        } else if (a == "--shell-version") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < 0) {
                error = "bad shell version " + v;
                return false;
            }
            sh::SetShellVersion(static_cast<uint32_t>(n));
        } else if (a == "--no-entry") {
            const size_t bang = v.find('!');
            if (bang == std::string::npos || bang == 0 || bang + 1 == v.size()) {
                error = "bad entry " + v + " (LIBRARY!NAME)";
                return false;
            }
            platform::AddSystemEntry(v.substr(0, bang).c_str(), v.substr(bang + 1).c_str(), nullptr);
        } else if (a == "--desktop") {
            backend = v;
        } else if (!StartServer(v, error)) {
            return false;
        }
    }
    if (!StartDesktopBackends(backend, screenGiven, error)) return false;
    args = std::move(kept);
    return true;
}

int DesktopClient(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: rbhost desktop PATH VERB [ARG ...]\n";
        return 2;
    }
    std::string request = "{\"verb\":" + JsonString(argv[3]) + ",\"args\":[";
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        char* end = nullptr;
        std::strtoll(a.c_str(), &end, 10);
        if (i > 4) request += ",";
        request += (a == "true" || a == "false" || (!a.empty() && end && !*end)) ? a : JsonString(a);
    }
    request += "]}\n";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = argv[2];
    if (path.size() >= sizeof addr.sun_path) {
        std::cerr << "rbhost desktop: socket path too long\n";
        return 2;
    }
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::cerr << "rbhost desktop: cannot connect to " << path << ": " << std::strerror(errno) << "\n";
        if (fd >= 0) ::close(fd);
        return 2;
    }
    (void)!::write(fd, request.data(), request.size());
    std::string reply;
    char buf[4096];
    ssize_t n;
    while (reply.find('\n') == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0) reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    std::cout << reply;
    return reply.rfind("{\"ok\":true", 0) == 0 ? 0 : 1;
}

}  // namespace rbtool
