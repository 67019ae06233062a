// Window classes: registered names (case-insensitive) with their atoms and
// procedures; "static" is there from the start and ends in DefWindowProcA.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "desktop_internal.h"
#include "platform/files/files.h"

namespace platform::desktop {
namespace {

struct Class {
    std::string name;
    std::string key;  // lower case
    ATOM atom;
    ProcHandle proc;
};

struct Classes {
    std::mutex lock;
    std::vector<Class> list;
    ATOM next = 0xC000;
};

std::string Key(const char* name) {
    std::string s(name);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

Classes& Table() {
    static Classes* t = [] {
        auto* made = new Classes();
        made->list.push_back(Class{"Static", "static", 0x0082, RegisterWindowProcedure(&DefWindowProcA)});
        return made;
    }();
    return *t;
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize < sizeof(WNDCLASSEXA) || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    Classes& t = Table();
    const std::string key = Key(wc->lpszClassName);
    const ProcHandle proc = RegisterWindowProcedure(wc->lpfnWndProc);
    std::lock_guard<std::mutex> guard(t.lock);
    for (const Class& c : t.list)
        if (c.key == key) {
            files::SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    if (t.next == 0xFFFF) {
        files::SetLastError(files::ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const ATOM atom = t.next++;
    t.list.push_back(Class{wc->lpszClassName, key, atom, proc});
    return atom;
}

namespace detail {

bool LookupClass(const char* name, ATOM* atom, std::string* canonical, ProcHandle* proc) {
    if (!name) return false;
    Classes& t = Table();
    const std::string key = Key(name);
    std::lock_guard<std::mutex> guard(t.lock);
    for (const Class& c : t.list)
        if (c.key == key) {
            *atom = c.atom;
            *canonical = c.name;
            *proc = c.proc;
            return true;
        }
    return false;
}

}  // namespace detail
}  // namespace platform::desktop
