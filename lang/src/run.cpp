#include "rblang/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "binder.h"
#include "interp.h"
#include "parser.h"
#include "rbhost/message_loop.h"
#include "rbhost/runtime.h"

namespace rblang {

namespace {

constexpr int kStatusException = 1;
constexpr int kStatusError = 2;

const char* kUsage =
    "usage: rbhost run [--host-version V] [--plugins DIR] [--all] [--pictures-top-down] [--pictures-packed]\n"
    "                  [--no-movies] [--movie-clock manual|monotonic]\n"
    "                  program.rbs|- [args...]    (- reads the program from standard input)\n";

constexpr std::uintmax_t kMaxProgramBytes = 64u << 20;

// The program's text, or why it cannot be read. Only regular files: a
// directory reads as nothing and a device may never end.
std::string ReadProgram(const std::string& path, std::string& out) {
    if (path == "-") {  // the program from standard input
        std::ostringstream s;
        s << std::cin.rdbuf();
        out = s.str();
        if (out.size() > kMaxProgramBytes) return "it is larger than 64 MiB";
        if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
        return "";
    }
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) return "no such file";
    if (std::filesystem::is_directory(st)) return "it is a directory";
    if (!std::filesystem::is_regular_file(st)) return "it is not a regular file";
    if (std::filesystem::file_size(path, ec) > kMaxProgramBytes) return "it is larger than 64 MiB";
    std::ifstream f(path, std::ios::binary);
    if (!f) return "permission denied or unreadable";
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    // Editors may save UTF-8 with a byte-order mark; it is not program text.
    if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
    return "";
}

std::string Place(const std::string& file, Pos p) {
    return file + ":" + std::to_string(p.line) + ":" + std::to_string(p.col);
}

// The plug-in folder: --plugins, else the one beside the rbhost command.
std::string PluginFolder(const rbhost::Runtime& rt) {
    if (!rt.options().pluginDir.empty()) return rt.options().pluginDir;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "plugins";
    return (exe.parent_path().parent_path() / "plugins").string();
}

int LoadAll(rbhost::Runtime& rt, std::ostream& err) {
    std::string dir = PluginFolder(rt);
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("lib", 0) == 0 && e.path().extension() == ".so") files.push_back(e.path().string());
    }
    if (ec) {
        err << "rbhost run: cannot list plug-ins in " << dir << ": " << ec.message() << "\n";
        return kStatusError;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        try {
            rt.loadPlugin(f);
        } catch (const std::exception& e) {
            err << "rbhost run: skipping " << f << ": " << e.what() << "\n";
        }
    }
    return 0;
}

// Exceptions the interpreter raises that the runtime does not define.
void DefineInterpreterExceptions(rbhost::Runtime& rt) {
    if (rt.findClass(kDivideByZero)) return;
    rbhost::ScriptClassSpec desc;
    desc.name = kDivideByZero;
    desc.superName = kRuntimeException;
    rt.defineClass(std::move(desc));
}

}  // namespace

int RunFile(rbhost::Runtime& rt, const std::string& path, const std::vector<std::string>& args, std::ostream& err) {
    std::string source;
    if (std::string why = ReadProgram(path, source); !why.empty()) {
        err << "rbhost run: cannot read " << path << ": " << why << "\n";
        return kStatusError;
    }
    Program program;
    try {
        program = Parse(source, path);
    } catch (const SourceError& e) {
        err << e.what() << "\n";
        return kStatusError;
    }
    for (const PluginUse& p : program.plugins) {
        try {
            rt.loadPlugin(p.name);
        } catch (const std::exception& e) {
            err << Place(path, p.pos) << ": error: cannot load plug-in '" << p.name << "': " << e.what() << "\n";
            return kStatusError;
        }
    }
    Interp in(rt, path);
    in.args = args;
    DefineInterpreterExceptions(rt);
    std::unique_ptr<BoundProgram> bound;
    int status = 0;
    try {
        bound = Bind(in, program);
        std::vector<Slot> frame(static_cast<size_t>(bound->mainSlots) + 1);
        in.locals = frame.data();
        in.run(bound->main);
        // A program that ends with a Timer on keeps running until every Timer is off.
        rbhost::RunWhileTimersOn();
    } catch (const SourceError& e) {
        err << e.what() << "\n";
        status = kStatusError;
    } catch (const rbhost::HostException& e) {
        if (in.pendingFatal) {
            try {
                in.rethrowPending();
            } catch (const SourceError& f) {
                err << f.what() << "\n";
                status = kStatusError;
            } catch (const QuitRequest& q) {
                status = q.status;
            } catch (const std::exception& f) {
                err << path << ": error: " << f.what() << "\n";
                status = kStatusError;
            }
        } else {
            err << (in.errorPlaced ? Place(path, in.errorPos) + ": " : std::string()) << "uncaught exception "
                << e.what() << "\n";
            status = kStatusException;
        }
    } catch (const QuitRequest& q) {
        status = q.status;
    } catch (const std::exception& e) {
        // A call the runtime refused outside any statement, or the machine ran out of memory.
        err << path << ": error: " << e.what() << "\n";
        status = kStatusError;
    }
    std::fflush(stdout);
    // Values the program still holds go back while the runtime is alive.
    in.heldGlobals.clear();
    in.globals.clear();
    in.self = &Interp::kNoSelf;
    in.ret = Value();
    bound.reset();
    return status;
}

int RunCommand(int argc, char** argv) {
    rbhost::Options options;
    bool all = false;
    int i = 0;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--host-version" && i + 1 < argc) {
            char* end = nullptr;
            options.hostVersion = std::strtod(argv[++i], &end);
            if (!end || *end) {
                std::cerr << "rbhost run: --host-version expects a number, found " << argv[i] << "\n" << kUsage;
                return kStatusError;
            }
        } else if (a == "--plugins" && i + 1 < argc) {
            options.pluginDir = argv[++i];
        } else if (a == "--all") {
            all = true;
        } else if (a == "--pictures-top-down") {
            options.topDownPictures = true;
        } else if (a == "--pictures-packed") {
            options.packedPictures = true;
        } else if (a == "--no-movies") {
            options.noMovies = true;
        } else if (a == "--movie-clock" && i + 1 < argc && (argv[i + 1] == std::string("manual") ||
                                                            argv[i + 1] == std::string("monotonic"))) {
            options.manualMovieClock = argv[++i] == std::string("manual");
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--") {
            ++i;
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "rbhost run: unknown option " << a << "\n" << kUsage;
            return kStatusError;
        } else {
            break;
        }
    }
    if (i >= argc) {
        std::cerr << kUsage;
        return kStatusError;
    }
    std::string path = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);
    rbhost::Runtime rt(options);
    if (all) {
        if (int s = LoadAll(rt, std::cerr)) return s;
    }
    return RunFile(rt, path, args, std::cerr);
}

}  // namespace rblang
