// The rbhost command: inspect a plug-in, call a global method, run a program,
// list the plug-ins, and help with each.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "rbhost/near_names.h"
#include "reference_page.h"
#include "registration_listing.h"
#include "desktop_control.h"
#include "repl.h"
#include "json.h"
#include "literals.h"
#include "rbhost/runtime.h"
#include "rblang/run.h"
#include "movietoolbox/sound_output.h"

namespace {

using rbhost::Type;
using rbhost::Value;

constexpr int kUsageError = 2;
constexpr int kRaised = 3;

#ifndef RB_VERSION
#define RB_VERSION "unknown"
#endif

const char* kUsage =
    "usage: rbhost COMMAND [options] ...\n"
    "  rbhost run [options] program.rbs|- [args]   run a host program (- reads it from standard input)\n"
    "  rbhost inspect [--json] PLUGIN               what a plug-in registers\n"
    "  rbhost call [--json] PLUGIN NAME [ARG ...]   call one global method\n"
    "  rbhost list [--plugins DIR]                  the plug-ins found, with what they register\n"
    "  rbhost doc NAME                              the declarations of a class, member or global method\n"
    "  rbhost repl [options] [args]                 an interactive prompt: statements run, expressions print\n"
    "  rbhost desktop PATH VERB [ARG ...]           a verb for the desktop of `run --desktop-control PATH`\n"
    "  rbhost help [COMMAND]                        this text, or one command's options\n"
    "  rbhost --version\n"
    "PLUGIN is a path or a deliverable name (ZPXStringPlugin), looked up in the plug-in folder.\n"
    "See `man rbhost` and the README (share/doc/rbhost).\n";

// Each command's own help, for `rbhost help COMMAND` and `rbhost COMMAND --help`.
struct CommandHelp {
    const char* name;
    const char* text;
};
const CommandHelp kCommandHelp[] = {
    {"run",
     "usage: rbhost run [--host-version V] [--plugins DIR] [--all] [--pictures-top-down] [--pictures-packed]\n"
     "                  [--no-movies] [--movie-clock manual|monotonic]\n"
     "                  [--screen WxH] [--taskbar EDGE:SIZE[,autohide][,ontop]] [--shell-version N]\n"
     "                  [--no-entry LIB!NAME] [--desktop-control PATH] [--desktop model|x11|auto]\n"
     "                  [--audio-out FILE | --audio-device NAME] program.rbs|- [args]\n"
     "Runs a host program; - reads it from standard input. Its #plugin \"Name\" lines load plug-ins.\n"
     "  --plugins DIR        the plug-in folder (default: the one beside rbhost)\n"
     "  --all                load every plug-in of the folder first\n"
     "  --host-version V     what plug-ins are told the host's version is (default 2019.02)\n"
     "  --pictures-top-down  new pictures' pixel blocks hold their rows top-down\n"
     "  --pictures-packed    new pictures are packed DIBs in a global memory block\n"
     "  --no-movies          no movie engine (REALenterMovies gives 0)\n"
     "  --movie-clock manual|monotonic  manual: the movie clock moves only by AdvanceMovieClock;\n"
     "                       monotonic (the default): the system's monotonic clock\n"
     "  --screen WxH         the desktop's screen size (default 1024x768)\n"
     "  --taskbar EDGE:SIZE[,autohide][,ontop]  the taskbar's edge and thickness (default bottom:30)\n"
     "  --shell-version N    the shell's version the notification area answers to\n"
     "  --audio-out FILE     playing movies' sound goes into FILE, a WAV file (16-bit stereo, 44100 Hz)\n"
     "  --audio-device NAME  the ALSA device movies play on (default: ALSA's \"default\"; none: silence)\n"
     "  --no-entry LIB!NAME  a system entry that LoadSystemEntry does not find\n"
     "  --desktop-control PATH  a socket on which `rbhost desktop PATH VERB` drives the desktop\n"
     "  --desktop model|x11|auto  model: the desktop model alone; x11: mirrored on $DISPLAY, with tray\n"
     "                       icons, balloons and power events over D-Bus where the buses answer;\n"
     "                       auto (the default): x11 when $DISPLAY names a reachable server\n"
     "Exit status: the program's Quit status, 0 at its end, 1 for an uncaught exception, 2 for errors.\n"
     "The language: docs/language.md (share/doc/rbhost/language.md when installed).\n"},
    {"inspect",
     "usage: rbhost inspect [--json] [--host-version V] [--empty-resolver] PLUGIN\n"
     "Prints the interface version the plug-in announced and everything it registered: classes\n"
     "(superclass, flags, instance data, properties, methods, events, constants, shared methods,\n"
     "interfaces), class extensions and global methods, each with its declaration.\n"
     "  --json              the same as one JSON object\n"
     "  --host-version V    what the plug-in is told the host's version is (default 2019.02)\n"
     "  --empty-resolver    the plug-in gets a resolver that knows no host entries\n"},
    {"call",
     "usage: rbhost call [--json] [--host-version V] [--no-runtime] PLUGIN NAME [ARG ...]\n"
     "Calls the global method NAME of PLUGIN and prints its result.\n"
     "ARG literals: \"text\" (UTF-8; \\\" \\\\ \\n \\t \\xNN), x\"6162\" (raw bytes), either\n"
     "  followed by @CODE (\"\xc3\xa9\"@0x0500 converts to Windows Latin 1); nil; integers (-5, 0x1F, &h1F);\n"
     "  doubles (1.5); true; false. Text results show every byte that is not printable as \\xNN.\n"
     "  --json            {\"result\": V, \"exception\": null}\n"
     "  --no-runtime      plug-ins are told they run outside the runtime\n"
     "Exit status: 0, 3 when the method raised a host exception, 2 for errors.\n"},
    {"list",
     "usage: rbhost list [--plugins DIR]\n"
     "Loads every plug-in of the folder (default: the one beside rbhost) and prints each with the\n"
     "number of classes, class extensions, methods (of classes and extensions, shared ones\n"
     "included), properties and global methods it registered.\n"},
    {"doc",
     "usage: rbhost doc [--plugins DIR] [--notes DIR] NAME\n"
     "       rbhost doc --page PLUGIN [--notes DIR]\n"
     "Loads every plug-in of the folder and prints what NAME is: a class with its members, Class.Member,\n"
     "or every member and global method of that name, with its declarations and its plug-in.\n"
     "--page prints a plug-in's whole reference page (docs/reference/PLUGIN.md). --notes DIR adds the\n"
     "written text of DIR/PLUGIN.md (docs/reference/notes) under the entries; without it, NAME's\n"
     "entries take the text of an installed tree (share/doc/rbhost/reference/notes) or the sources.\n"},
    {"repl",
     "usage: rbhost repl [--host-version V] [--plugins DIR] [--pictures-top-down] [--pictures-packed]\n"
     "                   [--no-movies] [--movie-clock manual|monotonic] [args]\n"
     "An interactive prompt. Each entry runs as soon as it is complete: a statement, a block (If, For,\n"
     "Sub, Class ... up to its End line, the prompt ..> shows it goes on), a declaration, or an\n"
     "expression, whose value is printed. #plugin \"Name\" loads a plug-in at any time; plug-ins,\n"
     "classes, Subs, Functions and top-level variables stay for the entries after. Quit or Ctrl-D ends.\n"
     "On a terminal, lines are edited and kept in ~/.rbhost_history (libedit). args are Args.\n"
     "Without a terminal it reads entries from standard input and exits 2 when one failed.\n"},
    {"desktop",
     "usage: rbhost desktop PATH VERB [ARG ...]\n"
     "Sends one automation verb to the desktop of a program run with --desktop-control PATH\n"
     "(the verbs: docs/language.md, the Automation module).\n"},
    {"help", "usage: rbhost help [COMMAND]\nPrints the commands, or one command's options.\n"},
};

const char* HelpOf(const std::string& command) {
    for (const auto& h : kCommandHelp)
        if (command == h.name) return h.text;
    return nullptr;
}

// "unknown command X" and the like: the near names, or every name.
std::string Suggest(const std::string& name, const std::vector<std::string>& names) {
    std::vector<std::string> near = rbhost::NearNames(name, names);
    if (!near.empty()) return " (did you mean " + rbhost::JoinOr(near) + "?)";
    return "";
}

struct CommonOptions {
    rbhost::Options host;
    bool json = false;
    std::vector<std::string> rest;
};

bool ParseCommon(int argc, char** argv, int first, CommonOptions& o, std::string& error) {
    bool positional = false;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (!positional && a == "--json") o.json = true;
        else if (!positional && a == "--empty-resolver") o.host.emptyResolver = true;
        else if (!positional && a == "--no-runtime") o.host.inRuntime = false;
        else if (!positional && a == "--pictures-top-down") o.host.topDownPictures = true;
        else if (!positional && a == "--pictures-packed") o.host.packedPictures = true;
        else if (!positional && (a == "--host-version" || a == "--plugins")) {
            if (i + 1 >= argc) { error = a + " needs a value"; return false; }
            std::string v = argv[++i];
            if (a == "--plugins") { o.host.pluginDir = v; continue; }
            char* end = nullptr;
            o.host.hostVersion = std::strtod(v.c_str(), &end);
            if (!end || *end) { error = "bad host version " + v; return false; }
        } else if (!positional && a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            positional = true;
            o.rest.push_back(a);
        }
    }
    return true;
}

std::string EncodingName(uint32_t code) {
    switch (code) {
        case 0: return "Mac Roman";
        case 0x0100: return "UTF-16";
        case 0x0500: return "Windows Latin 1";
        case 0x0600: return "ASCII";
        case 0x08000100: return "UTF-8";
        case 0x0C000100: return "UTF-32";
        case 0xFFFF: return "raw bytes";
        default: return "code";
    }
}

std::string ValueJson(const Value& v, rbhost::Runtime& rt) {
    std::ostringstream o;
    switch (v.type()) {
        case Type::Nil: return "{\"type\":\"Nil\"}";
        case Type::String:
            if (v.asStr().isNil()) return "{\"type\":\"Nil\"}";
            o << "{\"type\":\"String\",\"encoding\":" << v.asStr().encoding() << ",\"hex\":\"" << rbtool::Hex(v.bytes()) << "\"}";
            return o.str();
        case Type::Boolean: return std::string("{\"type\":\"Boolean\",\"value\":") + (v.asBoolean() ? "true" : "false") + "}";
        case Type::Single:
        case Type::Double: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
            o << "{\"type\":\"" << rbhost::TypeName(v.type()) << "\",\"value\":" << buf << "}";
            return o.str();
        }
        case Type::Object:
            return "{\"type\":\"Object\",\"class\":" + rbtool::JsonString(rt.className(v)) + "}";
        default:
            o << "{\"type\":\"" << rbhost::TypeName(v.type()) << "\",\"value\":"
              << (v.type() == Type::Color ? static_cast<int64_t>(v.asColor()) : v.asInt64()) << "}";
            return o.str();
    }
}

std::string ValueText(const Value& v, rbhost::Runtime& rt) {
    std::ostringstream o;
    switch (v.type()) {
        case Type::Nil: return "Nil";
        case Type::String: {
            if (v.asStr().isNil()) return "Nil (String)";
            uint32_t code = v.asStr().encoding();
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%X", code);
            o << "String, " << EncodingName(code) << " (" << buf << "), " << v.bytes().size() << " bytes\n";
            Value text = v;
            if (code != rbsdk::kEncodingUTF8 && code != rbsdk::kEncodingASCII && code != rbsdk::kEncodingRawBytes) {
                rbhost::Str utf8 = rt.convert(v.asStr(), rbsdk::kEncodingUTF8);
                if (!utf8.isNil()) text = Value::String(utf8);
            }
            o << "  text: " << rbtool::LiteralText(text.bytes()) << "\n  hex:  " << rbtool::Hex(v.bytes());
            return o.str();
        }
        case Type::Boolean: return v.asBoolean() ? "Boolean True" : "Boolean False";
        case Type::Object: return "Object of class " + rt.className(v);
        case Type::Single:
        case Type::Double: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
            return std::string(rbhost::TypeName(v.type())) + " " + buf;
        }
        case Type::Color: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "&c%06X", v.asColor());
            return std::string("Color ") + buf;
        }
        default: o << rbhost::TypeName(v.type()) << " " << v.asInt64(); return o.str();
    }
}

int Inspect(int argc, char** argv) {
    CommonOptions o;
    std::string error;
    if (!ParseCommon(argc, argv, 2, o, error) || o.rest.size() != 1) {
        std::cerr << "rbhost inspect: " << (error.empty() ? "one PLUGIN expected" : error) << "\n" << HelpOf("inspect");
        return kUsageError;
    }
    rbhost::Runtime rt(o.host);
    try {
        const rbhost::PluginInfo& p = rt.loadPlugin(o.rest[0]);
        rbtool::PrintInspection(std::cout, rt, p, o.json);
    } catch (const std::exception& e) {
        std::cerr << "rbhost inspect: " << e.what() << "\n";
        return kUsageError;
    }
    return 0;
}

int Call(int argc, char** argv) {
    CommonOptions o;
    std::string error;
    if (!ParseCommon(argc, argv, 2, o, error) || o.rest.size() < 2) {
        std::cerr << "rbhost call: " << (error.empty() ? "PLUGIN and NAME expected" : error) << "\n" << HelpOf("call");
        return kUsageError;
    }
    rbhost::Runtime rt(o.host);
    try {
        rt.loadPlugin(o.rest[0]);
        const std::string& name = o.rest[1];
        if (!rt.hasGlobal(name)) {
            std::vector<std::string> globals;
            for (const auto& r : rt.loadPlugin(o.rest[0]).registrations)
                if (r.kind == rbhost::PluginInfo::Registration::Global)
                    globals.push_back(r.declaration.substr(0, r.declaration.find_first_of("( ")));
            throw rbhost::CallError("unknown method " + name + " in " + o.rest[0] + Suggest(name, globals));
        }
        std::vector<Value> args;
        for (size_t i = 2; i < o.rest.size(); ++i) args.push_back(rbtool::ParseLiteral(rt, o.rest[i]));
        // A Sub gives no value, which is not the same as a function's Nil.
        const bool isSub = rt.globalDeclaration(name, args).result.isVoid();
        Value result;
        std::string raised;
        try {
            result = rt.callGlobal(name, args);
        } catch (const rbhost::HostException& e) {
            raised = e.className();
        }
        if (o.json) {
            std::cout << "{\"result\": " << (isSub ? std::string("{\"type\":\"NoValue\"}") : ValueJson(result, rt))
                      << ", \"exception\": " << (raised.empty() ? "null" : rbtool::JsonString(raised)) << "}\n";
        } else {
            std::cout << (isSub ? std::string("(no value: a Sub)") : ValueText(result, rt)) << "\n";
            if (!raised.empty()) std::cout << "raised " << raised << "\n";
        }
        return raised.empty() ? 0 : kRaised;
    } catch (const std::exception& e) {
        std::cerr << "rbhost call: " << e.what() << "\n";
        return kUsageError;
    }
}

struct Counts {
    size_t classes = 0, extensions = 0, methods = 0, properties = 0, globals = 0;
};

Counts CountOf(const rbhost::PluginInfo& p) {
    Counts c;
    for (const auto& r : p.registrations) {
        if (r.kind == rbhost::PluginInfo::Registration::Global) {
            ++c.globals;
            continue;
        }
        ++(r.kind == rbhost::PluginInfo::Registration::Class ? c.classes : c.extensions);
        c.methods += r.cls->methods.size() + r.cls->sharedMethods.size();
        c.properties += r.cls->properties.size();
    }
    return c;
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The plug-ins of the runtime's folder, in name order; false (with the
// message written) when the folder cannot be read.
bool FolderPlugins(const rbhost::Runtime& rt, const char* command, std::vector<std::filesystem::path>& files) {
    const std::string dir = rt.options().pluginDir;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string f = e.path().filename().string();
        if (f.starts_with("lib") && f.ends_with(".so")) files.push_back(e.path());
    }
    if (ec) {
        std::cerr << "rbhost " << command << ": cannot read the plug-in folder " << dir << ": " << ec.message()
                  << " (name another with --plugins DIR)\n";
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

int Doc(int argc, char** argv) {
    bool page = false;
    std::string notesDir;
    std::vector<char*> rest(argv, argv + argc);
    for (auto it = rest.begin() + 2; it != rest.end();)
        if (!std::strcmp(*it, "--page")) {
            page = true;
            it = rest.erase(it);
        } else if (!std::strcmp(*it, "--notes") && it + 1 != rest.end()) {
            notesDir = *(it + 1);
            it = rest.erase(it, it + 2);
        } else {
            ++it;
        }
    CommonOptions o;
    std::string error;
    if (!ParseCommon(static_cast<int>(rest.size()), rest.data(), 2, o, error) || o.rest.size() != 1) {
        std::cerr << "rbhost doc: " << (error.empty() ? "one NAME expected" : error) << "\n" << HelpOf("doc");
        return kUsageError;
    }
    rbhost::Runtime rt(o.host);
    try {
        if (page) {
            const auto& plugin = rt.loadPlugin(o.rest[0]);
            const std::string notesFile = notesDir + "/" + plugin.name + ".md";
            rbtool::ReferenceNotes notes;
            if (!notesDir.empty() && std::filesystem::exists(notesFile)) notes = rbtool::ReadReferenceNotes(notesFile);
            rbtool::PrintReferencePage(std::cout, plugin, &notes);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "rbhost doc: " << e.what() << "\n";
        return kUsageError;
    }
    std::vector<std::filesystem::path> files;
    if (!FolderPlugins(rt, "doc", files)) return kUsageError;
    for (const auto& f : files) {
        try {
            rt.loadPlugin(f.string());
        } catch (const std::exception& e) {
            std::cerr << "rbhost doc: skipping " << f.string() << ": " << e.what() << "\n";
        }
    }
    try {
        if (rbtool::PrintDocEntries(std::cout, rt, o.rest[0], notesDir)) return 0;
    } catch (const std::exception& e) {
        std::cerr << "rbhost doc: " << e.what() << "\n";
        return kUsageError;
    }
    std::cerr << "rbhost doc: no class, member or global method " << o.rest[0] << " in the plug-ins of "
              << rt.options().pluginDir << Suggest(o.rest[0].substr(o.rest[0].find('.') + 1), rbtool::DocNames(rt))
              << "\n";
    return kUsageError;
}

int List(int argc, char** argv) {
    CommonOptions o;
    std::string error;
    if (!ParseCommon(argc, argv, 2, o, error) || !o.rest.empty()) {
        std::cerr << "rbhost list: " << (error.empty() ? "no arguments expected" : error) << "\n" << HelpOf("list");
        return kUsageError;
    }
    rbhost::Runtime rt(o.host);
    const std::string dir = rt.options().pluginDir;
    std::vector<std::filesystem::path> files;
    if (!FolderPlugins(rt, "list", files)) return kUsageError;
    std::cout << "plug-ins in " << dir << ":\n";
    size_t width = 0;
    for (const auto& f : files) width = std::max(width, f.filename().string().size() - 6);
    int failed = 0;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        name = name.substr(3, name.size() - 6);
        std::cout << "  " << name << std::string(width - name.size() + 2, ' ');
        try {
            const Counts c = CountOf(rt.loadPlugin(f.string()));
            std::cout << Plural(c.classes, "class", "classes") << ", "
                      << Plural(c.methods, "method", "methods") << ", "
                      << Plural(c.properties, "property", "properties") << ", "
                      << Plural(c.globals, "global method", "global methods");
            if (c.extensions) std::cout << ", " << Plural(c.extensions, "class extension", "class extensions");
            std::cout << "\n";
        } catch (const std::exception& e) {
            std::cout << "cannot be loaded: " << e.what() << "\n";
            ++failed;
        }
    }
    if (files.empty()) std::cout << "  (none)\n";
    return failed ? 1 : 0;
}

int Help(int argc, char** argv) {
    if (argc < 3) {
        std::cout << kUsage;
        return 0;
    }
    if (const char* text = HelpOf(argv[2])) {
        std::cout << text;
        return 0;
    }
    std::vector<std::string> names;
    for (const auto& h : kCommandHelp) names.push_back(h.name);
    std::cerr << "rbhost help: no command " << argv[2] << Suggest(argv[2], names) << "\n" << kUsage;
    return kUsageError;
}

int Repl(int argc, char** argv) {
    rbhost::Options options;
    int i = 2;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plugins" && i + 1 < argc) options.pluginDir = argv[++i];
        else if (a == "--host-version" && i + 1 < argc) {
            char* end = nullptr;
            options.hostVersion = std::strtod(argv[++i], &end);
            if (!end || *end) {
                std::cerr << "rbhost repl: --host-version expects a number, found " << argv[i] << "\n";
                return kUsageError;
            }
        } else if (a == "--pictures-top-down") options.topDownPictures = true;
        else if (a == "--pictures-packed") options.packedPictures = true;
        else if (a == "--no-movies") options.noMovies = true;
        else if (a == "--movie-clock" && i + 1 < argc &&
                 (argv[i + 1] == std::string("manual") || argv[i + 1] == std::string("monotonic")))
            options.manualMovieClock = argv[++i] == std::string("manual");
        else if (a == "--") {
            ++i;
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "rbhost repl: unknown option " << a << "\n" << HelpOf("repl");
            return kUsageError;
        } else break;
    }
    return rbtool::RunRepl(options, std::vector<std::string>(argv + i, argv + argc));
}

// `--audio-out FILE` (before the program) opens the movie engine's WAV sink;
// `--audio-device NAME` chooses the ALSA device ("none": silence). Without
// either, sound plays on ALSA's default device, opened when sound first plays.
bool TakeAudioOut(std::vector<std::string>& args, std::string& error) {
    std::string file, device;
    bool haveFile = false, haveDevice = false;
    for (size_t i = 0; i < args.size();) {
        const std::string& a = args[i];
        if (a == "--") break;  // the program's own arguments follow
        if (a == "--audio-out" || a == "--audio-device") {
            if (i + 1 >= args.size()) {
                error = a + (a == "--audio-out" ? " needs a file" : " needs a device name");
                return false;
            }
            (a == "--audio-out" ? haveFile : haveDevice) = true;
            (a == "--audio-out" ? file : device) = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            continue;
        }
        if (a == "-" || a.rfind("-", 0) != 0) {
            // Options with a value keep it beside them; the program ends the options.
            if (i > 0 && (args[i - 1] == "--host-version" || args[i - 1] == "--plugins" || args[i - 1] == "--movie-clock" ||
                          args[i - 1] == "--screen" || args[i - 1] == "--taskbar" || args[i - 1] == "--shell-version" ||
                          args[i - 1] == "--no-entry" || args[i - 1] == "--desktop-control" || args[i - 1] == "--desktop")) {
                ++i;
                continue;
            }
            break;
        }
        ++i;
    }
    if (haveFile && haveDevice) {
        error = "--audio-out and --audio-device exclude each other";
        return false;
    }
    if (haveFile) {
        if (MTBSetSoundOutputFile(file.c_str()) != 0) {
            error = "cannot write the sound file " + file;
            return false;
        }
    } else if (device != "none")
        MTBSetSoundOutputDevice(device.c_str());
    return true;
}

bool AsksHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--")) return false;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
        if (argv[i][0] != '-') return false;  // options end where the arguments begin
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return kUsageError;
    }
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h") return Help(1, argv);
    if (cmd == "--version" || cmd == "version") {
        rbhost::Runtime rt;
        std::cout << "rbhost " << RB_VERSION << "\nplug-ins: " << rt.options().pluginDir << "\n";
#ifdef RB_HAVE_LIBEDIT
        std::cout << "line editing: libedit\n";
#else
        std::cout << "line editing: none (built without libedit-dev)\n";
#endif
        return 0;
    }
    if (cmd == "help") return Help(argc, argv);
    if (const char* text = HelpOf(cmd); text && AsksHelp(argc, argv)) {
        std::cout << text;
        return 0;
    }
    if (cmd == "inspect") return Inspect(argc, argv);
    if (cmd == "call") return Call(argc, argv);
    if (cmd == "list") return List(argc, argv);
    if (cmd == "doc") return Doc(argc, argv);
    if (cmd == "repl") return Repl(argc, argv);
    if (cmd == "desktop") return rbtool::DesktopClient(argc, argv);
    if (cmd == "run") {
        // The desktop's options act on the platform before plug-ins load.
        std::vector<std::string> args(argv + 2, argv + argc);
        std::string error;
        if (!TakeAudioOut(args, error)) {
            std::cerr << "rbhost run: " << error << "\n";
            return kUsageError;
        }
        if (!rbtool::ApplyDesktopOptions(args, error)) {
            std::cerr << "rbhost run: " << error << "\n";
            return kUsageError;
        }
        std::vector<char*> rest;
        for (auto& a : args) rest.push_back(a.data());
        rest.push_back(nullptr);
        return rblang::RunCommand(static_cast<int>(args.size()), rest.data());
    }
    std::vector<std::string> names;
    for (const auto& h : kCommandHelp) names.push_back(h.name);
    std::cerr << "rbhost: unknown command " << cmd << Suggest(cmd, names) << "\n" << kUsage;
    return kUsageError;
}
