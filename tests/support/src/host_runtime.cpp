// The shared test runtime and the short calls over it.
#include "rbtest/host_runtime.h"

#include "rbtest/build_paths.h"

namespace rbtest {
namespace {

rbhost::Runtime* Make(const HostSetup& setup) {
    rbhost::Options o = setup.options;
    if (o.pluginDir.empty()) o.pluginDir = PluginDir();
    auto* rt = new rbhost::Runtime(o);
    for (const std::string& p : setup.plugins) rt->loadPlugin(p);
    if (setup.prepare) setup.prepare(*rt);
    return rt;
}

}  // namespace

rbhost::Runtime& SharedRuntime(const HostSetup& setup) {
    static rbhost::Runtime* rt = Make(setup);
    return *rt;
}

rbhost::Runtime& SharedRuntime() { return SharedRuntime(HostSetup{}); }

const rbhost::PluginInfo& Plugin(const std::string& nameOrPath) { return SharedRuntime().loadPlugin(nameOrPath); }

Value Global(std::string_view name, std::vector<Value> args) { return SharedRuntime().callGlobal(name, args); }
Value New(std::string_view className, std::vector<Value> args) { return SharedRuntime().newObject(className, args); }
Value Call(const Value& self, std::string_view method, std::vector<Value> args) {
    return SharedRuntime().callMethod(self, method, args);
}
Value Get(const Value& self, std::string_view property) { return SharedRuntime().getProperty(self, property); }
void Set(const Value& self, std::string_view property, Value value) {
    SharedRuntime().setProperty(self, property, std::move(value));
}

std::string Bytes(const Value& v) {
    if (v.type() != rbhost::Type::String) return {};
    return std::string(v.bytes());
}

bool IsNilString(const Value& v) { return v.isNil() || (v.type() == rbhost::Type::String && v.asStr().isNil()); }

StringResult ReadString(const Value& v) {
    if (v.type() != rbhost::Type::String || v.asStr().isNil()) return {};
    return {std::string(v.bytes()), v.asStr().encoding()};
}

std::ostream& operator<<(std::ostream& os, const StringResult& r) {
    if (!r.bytes) return os << "nil";
    os << std::hex << "0x" << r.encoding << std::dec << " \"";
    for (unsigned char c : *r.bytes) {
        if (c >= 32 && c < 127) os << c;
        else os << "\\x" << std::hex << int(c) << std::dec;
    }
    return os << "\"";
}

}  // namespace rbtest
