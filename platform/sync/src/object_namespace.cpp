// Where named objects live: $RB_PLATFORM_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/rbplatform/objects, else a folder in the user's own home,
// ~/.cache/rbplatform/<host>/objects. The folder must be a real folder of
// ours that nobody else can enter, so another user can neither plant nor
// watch our names. A predictable name in a shared folder (/dev/shm) is never
// used: another user could make it first and so stop every name of ours.
// Once checked, the folder is kept open and lock files are opened relative
// to it: the check then holds for that very folder without being repeated
// for every name.
#include "object_namespace.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::sync::detail {
namespace {

constexpr size_t kLongestFileName = 200;

bool IsOurFolder(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// $HOME when it is a folder of this user's (not one kept from another user,
// as `sudo -E` does), else the home the user database gives.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/' && IsOurFolder(home)) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

// The machine's name as a file name: a home shared between machines keeps
// each machine's names apart, as each machine's runtime folder would.
std::string HostFolderName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "localhost";
    std::string name = host;
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return name == "." || name == ".." ? "localhost" : name;
}

// Empty when there is no folder we may use.
std::string BaseFolder() {
    if (const char* dir = std::getenv("RB_PLATFORM_RUNTIME_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') return std::string(xdg) + "/rbplatform/objects";
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    return home + "/.cache/rbplatform/" + HostFolderName() + "/objects";
}

// Makes each missing folder of the path with mode 0700.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The folder opened, then checked through the descriptor (no link, ours,
// 0700), so what was checked is what is used. -1 otherwise.
int OpenOurFolder(const std::string& path) {
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

struct CheckedFolder {
    std::string path;
    int fd = -1;
};

CheckedFolder& checkedFolder() {
    static CheckedFolder f;
    return f;
}

// The name's bytes with '%', '/', control bytes and a leading '.' escaped;
// over-long results become a hash (the file records the full name, so two
// names sharing a hash are told apart).
std::string FileName(const std::string& key) {
    std::string out = "m.";
    for (unsigned char c : key) {
        if (c == '%' || c == '/' || c < 0x20 || c == 0x7F) {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (out.size() <= kLongestFileName) return out;
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "h.%016llx", static_cast<unsigned long long>(h));
    return hashed;
}

}  // namespace

std::optional<ObjectPath> PathForName(const char* name, files::DWORD& error) {
    std::string key(name);
    if (key.size() > files::MAX_PATH) {
        error = files::ERROR_FILENAME_EXCED_RANGE;
        return std::nullopt;
    }
    // Both namespaces are the user's own here: sessions do not divide a Linux user.
    for (const char* prefix : {"Local\\", "Global\\"})
        if (key.rfind(prefix, 0) == 0) key.erase(0, std::strlen(prefix));
    const int folder = Folder(false);
    if (folder < 0) {
        error = files::ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    std::string file = FileName(key);
    const bool hashed = file.rfind("h.", 0) == 0;
    return ObjectPath{folder, std::move(file), key, hashed};
}

int Folder(bool again) {
    CheckedFolder& checked = checkedFolder();
    const std::string path = BaseFolder();
    if (!again && checked.fd >= 0 && checked.path == path) return checked.fd;
    if (checked.fd >= 0) close(checked.fd);
    checked = {};
    if (path.empty() || !MakeFolders(path)) return -1;
    checked.fd = OpenOurFolder(path);
    if (checked.fd >= 0) checked.path = path;
    return checked.fd;
}

}  // namespace platform::sync::detail
