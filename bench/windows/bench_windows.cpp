// Creates and resolves shell links and creates and closes named mutexes
// through the platform layer, then reads the same links with lnkinfo, one
// process per link as the tool works. Prints "name<TAB>count<TAB>seconds".
//   bench_windows FOLDER [LINKS [MUTEXES]]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/com.h"
#include "platform/sync/sync.h"

extern char** environ;

namespace {

namespace sh = platform::shell;
namespace sy = platform::sync;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s failed: %s\n", what, detail.c_str());
    std::exit(1);
}

template <typename I>
I* Make(const sh::GUID& iid) {
    void* p = nullptr;
    if (sh::CoCreateInstance(sh::CLSID_ShellLink, nullptr, sh::CLSCTX_INPROC_SERVER, iid, &p) != sh::S_OK)
        Fail("CoCreateInstance", "shell link");
    return static_cast<I*>(p);
}

std::string LinkPath(const std::string& folder, int i) { return folder + "/links/l" + std::to_string(i) + ".lnk"; }

void CreateLinks(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        auto* link = Make<sh::IShellLinkA>(sh::IID_IShellLinkA);
        sh::IPersistFile* file = nullptr;
        link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
        const std::string target = folder + "/targets/t" + std::to_string(i % 100) + ".txt";
        link->SetPath(target.c_str());
        link->SetDescription("bench link");
        link->SetArguments("-n 1");
        link->SetWorkingDirectory((folder + "/targets").c_str());
        if (file->Save(Wide(LinkPath(folder, i)).c_str(), 1) != sh::S_OK) Fail("Save", LinkPath(folder, i));
        file->Release();
        link->Release();
    }
}

void ResolveLinks(const std::string& folder, int count) {
    char path[260];
    for (int i = 0; i < count; ++i) {
        auto* link = Make<sh::IShellLinkA>(sh::IID_IShellLinkA);
        sh::IPersistFile* file = nullptr;
        link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (file->Load(Wide(LinkPath(folder, i)).c_str(), sh::STGM_READ) != sh::S_OK ||
            link->Resolve(0, sh::SLR_NO_UI | sh::SLR_NOSEARCH) != sh::S_OK ||
            link->GetPath(path, sizeof path, nullptr, sh::SLGP_SHORTPATH) != sh::S_OK)
            Fail("Resolve", LinkPath(folder, i));
        file->Release();
        link->Release();
    }
}

void LnkinfoLinks(const std::string& folder, int count) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int i = 0; i < count; ++i) {
        std::string link = LinkPath(folder, i);
        char* argv[] = {const_cast<char*>("lnkinfo"), link.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "lnkinfo", &actions, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("lnkinfo", link);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void Mutexes(int count) {
    for (int i = 0; i < count; ++i) {
        const std::string name = "bench.mutex." + std::to_string(i);
        const sy::HANDLE h = sy::CreateMutexA(nullptr, 0, name.c_str());
        if (!h) Fail("CreateMutexA", name);
        sy::CloseHandle(h);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_windows FOLDER [LINKS [MUTEXES]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int links = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int mutexes = argc > 3 ? std::atoi(argv[3]) : 100000;
    std::system(("mkdir -p '" + folder + "/links' '" + folder + "/targets'").c_str());
    for (int i = 0; i < 100; ++i) std::ofstream(folder + "/targets/t" + std::to_string(i) + ".txt") << "x";
    setenv("RB_PLATFORM_RUNTIME_DIR", (folder + "/objects").c_str(), 1);
    sh::CoInitialize(nullptr);

    auto t = std::chrono::steady_clock::now();
    CreateLinks(folder, links);
    std::printf("links_create\t%d\t%.6f\n", links, Seconds(t));
    t = std::chrono::steady_clock::now();
    ResolveLinks(folder, links);
    std::printf("links_resolve\t%d\t%.6f\n", links, Seconds(t));
    t = std::chrono::steady_clock::now();
    LnkinfoLinks(folder, links);
    std::printf("lnkinfo_read\t%d\t%.6f\n", links, Seconds(t));
    t = std::chrono::steady_clock::now();
    Mutexes(mutexes);
    std::printf("mutex_create_close\t%d\t%.6f\n", mutexes, Seconds(t));
    sh::CoUninitialize();
    return 0;
}
