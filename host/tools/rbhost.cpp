// The rbhost command: inspect a plug-in, call a global method, run a program.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "registration_listing.h"
#include "desktop_control.h"
#include "json.h"
#include "literals.h"
#include "rbhost/runtime.h"
#include "rblang/run.h"

namespace {

using rbhost::Type;
using rbhost::Value;

constexpr int kUsageError = 2;
constexpr int kRaised = 3;

const char* kUsage =
    "usage:\n"
    "  rbhost inspect [--json] [--host-version V] [--empty-resolver] PLUGIN\n"
    "  rbhost call [--json] [--host-version V] [--no-runtime] PLUGIN NAME [ARG ...]\n"
    "  rbhost run [--host-version V] [--plugins DIR] [--all] [--pictures-top-down] [--pictures-packed]\n"
    "             [--no-movies] [--movie-clock manual|monotonic]\n"
    "             [--screen WxH] [--taskbar EDGE:SIZE[,autohide][,ontop]] [--shell-version N]\n"
    "             [--no-entry LIB!NAME] [--desktop-control PATH]\n"
    "             program.rbs [args]\n"
    "  rbhost desktop PATH VERB [ARG ...]   (a verb for the desktop of `run --desktop-control PATH`)\n"
    "PLUGIN is a path or a deliverable name (found in build/plugins).\n"
    "ARG literals: \"text\" (UTF-8; \\\" \\\\ \\n \\t \\xNN), x\"6162\" (raw bytes), either\n"
    "  followed by @CODE; nil; integers (-5, 0x1F, &h1F); doubles (1.5); true; false.\n";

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
            o << "  text: " << rbtool::JsonString(text.bytes()) << "\n  hex:  " << rbtool::Hex(v.bytes());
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
        std::cerr << "rbhost inspect: " << (error.empty() ? "one PLUGIN expected" : error) << "\n" << kUsage;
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
        std::cerr << "rbhost call: " << (error.empty() ? "PLUGIN and NAME expected" : error) << "\n" << kUsage;
        return kUsageError;
    }
    rbhost::Runtime rt(o.host);
    try {
        rt.loadPlugin(o.rest[0]);
        const std::string& name = o.rest[1];
        if (!rt.hasGlobal(name)) throw rbhost::CallError("unknown method " + name + " in " + o.rest[0]);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        (argc < 2 ? std::cerr : std::cout) << kUsage;
        return argc < 2 ? kUsageError : 0;
    }
    std::string cmd = argv[1];
    if (cmd == "inspect") return Inspect(argc, argv);
    if (cmd == "call") return Call(argc, argv);
    if (cmd == "desktop") return rbtool::DesktopClient(argc, argv);
    if (cmd == "run") {
        // The desktop's options act on the platform before plug-ins load.
        std::vector<std::string> args(argv + 2, argv + argc);
        std::string error;
        if (!rbtool::ApplyDesktopOptions(args, error)) {
            std::cerr << "rbhost run: " << error << "\n";
            return kUsageError;
        }
        std::vector<char*> rest;
        for (auto& a : args) rest.push_back(a.data());
        rest.push_back(nullptr);
        return rblang::RunCommand(static_cast<int>(args.size()), rest.data());
    }
    std::cerr << "rbhost: unknown command " << cmd << "\n" << kUsage;
    return kUsageError;
}
