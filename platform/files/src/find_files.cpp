// FindFirstFileA, FindNextFileA and FindClose: one named entry, or the names
// of a folder that match the last component's * and ? wildcards.
#include <dirent.h>
#include <fnmatch.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file_attributes.h"
#include "platform/handles/handles.h"
#include "win32_errors.h"

namespace platform::files {
namespace {

using namespace detail;

struct FileSearch {
    std::string folder;  // with its trailing slash, or "" for the current folder
    std::vector<std::string> names;
    size_t next = 0;
};

// Fills `found` with the next name that can still be read; false at the end.
bool FillNext(FileSearch& s, WIN32_FIND_DATAA* found) {
    while (s.next < s.names.size()) {
        const std::string& leaf = s.names[s.next++];
        FileFacts facts;
        if (!ReadFacts((s.folder + leaf).c_str(), &facts)) continue;  // gone meanwhile
        std::memset(found, 0, sizeof *found);
        found->dwFileAttributes = AttributesOf(facts, leaf.c_str());
        found->ftCreationTime = FileTimeOf(facts.st.st_ctim);
        found->ftLastAccessTime = FileTimeOf(facts.st.st_atim);
        found->ftLastWriteTime = FileTimeOf(facts.st.st_mtim);
        const auto length = static_cast<uint64_t>(LengthOf(facts));
        found->nFileSizeHigh = static_cast<DWORD>(length >> 32);
        found->nFileSizeLow = static_cast<DWORD>(length);
        std::strncpy(found->cFileName, leaf.c_str(), MAX_PATH - 1);
        return true;
    }
    return false;
}

HANDLE FailSearch(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found) {
    if (!pattern || !found) return FailSearch(ERROR_INVALID_PARAMETER);
    std::string path(pattern);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return FailSearch(ERROR_PATH_NOT_FOUND);
    auto s = std::make_shared<FileSearch>();
    const size_t slash = path.find_last_of('/');
    s->folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.find_first_of("*?") == std::string::npos) {
        if (leaf.empty()) {  // the root folder itself
            s->folder = "";
            leaf = "/";
        }
        s->names.push_back(leaf);
    } else {
        if (leaf == "*.*") leaf = "*";
        DIR* dir = ::opendir(s->folder.empty() ? "." : s->folder.c_str());
        if (!dir) return FailSearch(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        while (const dirent* e = ::readdir(dir))
            if (fnmatch(leaf.c_str(), e->d_name, 0) == 0) s->names.push_back(e->d_name);
        ::closedir(dir);
    }
    if (!FillNext(*s, found)) return FailSearch(s->names.size() == 1 && leaf.find_first_of("*?") == std::string::npos
                                                    ? MissingPathError(path.c_str())
                                                    : ERROR_FILE_NOT_FOUND);
    const HANDLE h = handles::Issue(handles::Kind::FileSearch, std::move(s));
    if (h == handles::kNoHandle) return FailSearch(ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found) {
    auto s = handles::Find<FileSearch>(search, handles::Kind::FileSearch);
    if (!s) return Fail(ERROR_INVALID_HANDLE);
    if (!found) return Fail(ERROR_INVALID_PARAMETER);
    if (!FillNext(*s, found)) return Fail(ERROR_NO_MORE_FILES);
    SetLastError(ERROR_SUCCESS);
    return 1;
}

BOOL FindClose(HANDLE search) {
    if (!handles::Close<FileSearch>(search, handles::Kind::FileSearch)) return Fail(ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    return 1;
}

}  // namespace platform::files
