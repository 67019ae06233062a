#include "platform/system_entries.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Library {
    std::string name;
    std::map<std::string, void*> entries;
};

struct Table {
    std::mutex lock;
    std::vector<Library> libraries;  // handle = index + 1
};

Table& table() {
    static Table t;
    return t;
}

std::string NormalName(const char* name) {
    std::string s(name ? name : "");
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".dll") == 0) s.resize(s.size() - 4);
    return s;
}

}  // namespace

LibraryHandle LoadLibraryByName(const char* libraryName) {
    if (!libraryName) return 0;
    const std::string name = NormalName(libraryName);
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (size_t i = 0; i < t.libraries.size(); ++i)
        if (t.libraries[i].name == name) return static_cast<LibraryHandle>(i + 1);
    return 0;
}

void* LookupLibraryEntry(LibraryHandle library, const char* entryName) {
    if (!entryName) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (library == 0 || library > t.libraries.size()) return nullptr;
    const auto& entries = t.libraries[library - 1].entries;
    auto it = entries.find(entryName);
    return it == entries.end() ? nullptr : it->second;
}

void AddSystemEntry(const char* libraryName, const char* entryName, void* address) {
    if (!libraryName || !entryName) return;
    const std::string name = NormalName(libraryName);
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::find_if(t.libraries.begin(), t.libraries.end(),
                           [&](const Library& l) { return l.name == name; });
    if (it == t.libraries.end()) {
        t.libraries.push_back(Library{name, {}});
        it = t.libraries.end() - 1;
    }
    it->entries[entryName] = address;
}

}  // namespace platform
