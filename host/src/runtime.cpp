#include "rbhost/runtime.h"

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <span>

#include "internal.h"
#include "rbhost/message_loop.h"
#include "rbhost/near_names.h"

#ifndef RB_INSTALL_PLUGINDIR
#define RB_INSTALL_PLUGINDIR "lib/rbhost/plugins"
#endif

namespace rbhost {

namespace {

Runtime* gCurrent = nullptr;

void* EmptyResolver(const char*) { return nullptr; }

std::string DefaultPluginDir() {
    // <build>/bin/rbhost finds <build>/plugins, an installed <prefix>/bin/rbhost
    // its <prefix>/lib/<triplet>/rbhost/plugins (wherever the tree was moved);
    // tests pass the folder.
    if (const char* env = std::getenv("RB_PLUGIN_DIR")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto top = exe.parent_path().parent_path();
        for (const auto& dir : {top / "plugins", top / RB_INSTALL_PLUGINDIR})
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
    if (const char* build = std::getenv("RB_BUILD_DIR")) return std::string(build) + "/plugins";
    return "build/plugins";
}

ClassInfo* ClassOf(const Value& v) { return v.type() == Type::Object ? v.object()->cls : nullptr; }

// The methods of one name along a class chain. Calls look them up every time
// (classes gain members as plug-ins load), so the few that most names have
// stay on the stack.
class Candidates {
public:
    void add(const MethodInfo* m) {
        if (count_ < kInline) inline_[count_] = m;
        else {
            if (more_.empty()) more_.assign(inline_.begin(), inline_.end());
            more_.push_back(m);
        }
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    std::span<const MethodInfo* const> all() const {
        return count_ <= kInline ? std::span<const MethodInfo* const>(inline_.data(), count_)
                                 : std::span<const MethodInfo* const>(more_);
    }

private:
    static constexpr size_t kInline = 8;
    std::array<const MethodInfo*, kInline> inline_{};
    std::vector<const MethodInfo*> more_;
    size_t count_ = 0;
};

template <typename Pred>
Candidates CollectMethods(ClassInfo* cls, std::string_view name, Pred keep) {
    Candidates out;
    for (ClassInfo* c = cls; c; c = c->super)
        for (const auto& m : c->methods)
            if (EqualsNoCase(m.decl.name, name) && keep(m)) out.add(&m);
    return out;
}

// Members along a class chain: methods are only ever added, so a changed
// count tells that a memo may be stale (or its method moved).
size_t ChainMembers(const ClassInfo* cls) {
    size_t n = 0;
    for (; cls; cls = cls->super) n += cls->methods.size() + 1;
    return n;
}

bool SameArgs(const CallSite& site, const std::vector<Value>& args) {
    if (site.argCount != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const Value& v = args[i];
        const void* cls = v.type() == Type::Object ? v.object()->cls : nullptr;
        if (site.args[i].type != v.type() || site.args[i].cls != cls) return false;
    }
    return true;
}

void Remember(CallSite& site, const void* owner, size_t members, size_t classes,
              const MethodInfo* m, const std::vector<Value>& args) {
    if (args.size() > CallSite::kMaxArgs) {
        site.argCount = 0xFF;  // never matches
        return;
    }
    site.owner = owner;
    site.members = members;
    site.classes = classes;
    site.method = m;
    site.argCount = static_cast<uint8_t>(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        site.args[i] = {args[i].type(), args[i].type() == Type::Object ? args[i].object()->cls : nullptr};
}

// The lower-case key of a name, in a buffer kept per thread: a call looks its
// name up without building a string.
const std::string& LowerKey(std::string_view name) {
    thread_local std::string key;
    key.assign(name);
    for (char& c : key) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return key;
}

}  // namespace

HostException::HostException(Value exception, std::string className, std::string message)
    : std::runtime_error(message.empty() ? className : className + ": " + message),
      exception_(std::move(exception)),
      className_(std::move(className)),
      message_(std::move(message)) {}

Runtime::Runtime(Options options) : impl_(std::make_unique<Impl>()) {
    // Strings of megabytes come and go with every call: keep their memory in
    // the heap instead of mapping and faulting in fresh pages each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    impl_->options = std::move(options);
    if (impl_->options.pluginDir.empty()) impl_->options.pluginDir = DefaultPluginDir();
    gCurrent = this;
    RegisterBuiltinClasses(*impl_);
}

Runtime::~Runtime() {
    // Plug-ins stay loaded and their objects may outlive us; nothing is torn down.
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::current() {
    if (!gCurrent) throw CallError("no host runtime");
    return *gCurrent;
}

const Options& Runtime::options() const { return impl_->options; }

const std::vector<std::unique_ptr<PluginInfo>>& Runtime::plugins() const { return impl_->plugins; }

// " (did you mean X?)" and the plug-ins the folder holds, for "unknown plug-in".
std::string Runtime::pluginsFound(const std::string& name) const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(impl_->options.pluginDir, ec)) {
        const std::string f = e.path().filename().string();
        if (f.starts_with("lib") && f.ends_with(".so")) found.push_back(f.substr(3, f.size() - 6));
    }
    std::sort(found.begin(), found.end());
    std::string s;
    if (name.find('/') == std::string::npos)
        if (auto near = NearNames(name, found); !near.empty()) s += ": did you mean " + JoinOr(near) + "?";
    if (found.empty()) return s + " (no plug-ins in " + impl_->options.pluginDir + ")";
    s += " (plug-ins in " + impl_->options.pluginDir + ": ";
    for (size_t i = 0; i < found.size(); ++i) s += (i ? ", " : "") + found[i];
    return s + ")";
}

std::string Runtime::findPlugin(const std::string& nameOrPath) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".so"))
        return fs::exists(nameOrPath, ec) ? fs::absolute(nameOrPath, ec).string() : "";
    fs::path p = fs::path(impl_->options.pluginDir) / ("lib" + nameOrPath + ".so");
    if (fs::exists(p, ec)) return fs::absolute(p, ec).string();
    // Deliverable names are matched without regard to case.
    for (const auto& entry : fs::directory_iterator(impl_->options.pluginDir, ec)) {
        const std::string f = entry.path().filename().string();
        if (EqualsNoCase(f, "lib" + nameOrPath + ".so")) return entry.path().string();
    }
    return "";
}

const PluginInfo& Runtime::loadPlugin(const std::string& nameOrPath) {
    const std::string path = findPlugin(nameOrPath);
    if (path.empty()) throw CallError("unknown plug-in " + nameOrPath + pluginsFound(nameOrPath));
    for (const auto& p : impl_->plugins)
        if (p->path == path) return *p;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw CallError(std::string("cannot load ") + path + ": " + dlerror());
    auto main = reinterpret_cast<REALPluginMainFn>(dlsym(handle, "REALPluginMain"));
    if (!main) throw CallError(path + " has no REALPluginMain");
    auto info = std::make_unique<PluginInfo>();
    info->path = path;
    std::string file = std::filesystem::path(path).filename().string();
    if (file.starts_with("lib")) file = file.substr(3);
    if (file.ends_with(".so")) file.resize(file.size() - 3);
    info->name = file;
    PluginInfo* raw = info.get();
    impl_->plugins.push_back(std::move(info));
    impl_->loading = raw;
    main(impl_->options.emptyResolver ? EmptyResolver : ResolveHostEntry);
    impl_->loading = nullptr;
    impl_->pending.reset();  // nothing raised while loading reaches host code
    return *raw;
}

Value Runtime::callGlobal(std::string_view name, std::vector<Value>&& args) { return callGlobal(name, args); }

Value Runtime::callGlobal(std::string_view name, std::vector<Value>& args) {
    CallSite site;
    return callGlobal(name, args, site);
}

Value Runtime::callGlobal(std::string_view name, std::vector<Value>& args, CallSite& site) {
    // The overload list of a name stays where it is; only its length changes.
    auto* overloads = static_cast<const std::vector<const MethodInfo*>*>(site.owner);
    if (!overloads || site.members != overloads->size() || site.classes != impl_->classes.size() ||
        !SameArgs(site, args)) {
        auto it = impl_->globalsByName.find(LowerKey(name));
        if (it == impl_->globalsByName.end()) throw CallError("unknown method " + std::string(name));
        const MethodInfo* m = ChooseOverload(it->second, args, {}, name);
        Remember(site, &it->second, it->second.size(), impl_->classes.size(), m, args);
        return InvokeMethod(*impl_, *m, nullptr, args);
    }
    return InvokeMethod(*impl_, *site.method, nullptr, args);
}

bool Runtime::hasGlobal(std::string_view name) const { return impl_->globalsByName.count(Lower(name)) > 0; }

const Declaration& Runtime::globalDeclaration(std::string_view name, const std::vector<Value>& args) const {
    auto it = impl_->globalsByName.find(Lower(name));
    if (it == impl_->globalsByName.end()) throw CallError("unknown method " + std::string(name));
    return ChooseOverload(it->second, args, {}, name)->decl;
}

Value Runtime::newObject(std::string_view className, std::vector<Value>&& args) { return newObject(className, args); }

Value Runtime::newObject(std::string_view className, std::vector<Value>& args) {
    ClassInfo* cls = findClass(className);
    if (!cls) throw CallError("unknown class " + std::string(className));
    if (cls->kind == ClassKind::Interface) throw CallError("cannot create an instance of interface " + cls->name);
    RequireUsable(*impl_, cls);
    HostObjectRecord* raw = AllocateObject(cls);
    if (!raw) raise("OutOfMemoryException");
    Value self = Value::Object(Obj::Adopt(raw));
    std::vector<ClassInfo*> chain;
    for (ClassInfo* c = cls; c; c = c->super) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->construct) (*it)->construct(self);
    // The nearest class that declares constructors hides those of its superclasses.
    std::vector<const MethodInfo*> ctors;
    for (ClassInfo* c = cls; c && ctors.empty(); c = c->super)
        for (const auto& m : c->methods)
            if (EqualsNoCase(m.decl.name, "Constructor")) ctors.push_back(&m);
    if (!ctors.empty()) {
        const MethodInfo* m = ChooseOverload(ctors, args, cls->name, "Constructor");
        InvokeMethod(*impl_, *m, &self, args);
    } else if (!args.empty()) {
        throw CallError("class " + cls->name + " has no Constructor taking arguments");
    }
    return self;
}

Value Runtime::callMethod(const Value& self, std::string_view name, std::vector<Value>&& args) {
    return callMethod(self, name, args);
}

Value Runtime::callMethod(const Value& self, std::string_view name, std::vector<Value>& args) {
    CallSite site;
    return callMethod(self, name, args, site);
}

Value Runtime::callMethod(const Value& self, std::string_view name, std::vector<Value>& args,
                          CallSite& site) {
    ClassInfo* cls = ClassOf(self);
    if (!cls) raise("NilObjectException", "method " + std::string(name) + " called on Nil");
    const size_t members = ChainMembers(cls);
    if (site.owner != cls || site.members != members || site.classes != impl_->classes.size() ||
        !SameArgs(site, args)) {
        auto candidates = CollectMethods(cls, name, [](const MethodInfo&) { return true; });
        if (candidates.empty())
            throw CallError("class " + cls->name + " has no method " + std::string(name));
        const MethodInfo* m = ChooseOverload(candidates.all(), args, cls->name, name);
        Remember(site, cls, members, impl_->classes.size(), m, args);
        return InvokeMethod(*impl_, *m, &self, args);
    }
    return InvokeMethod(*impl_, *site.method, &self, args);
}

void Runtime::callSetter(const Value& self, std::string_view name, std::vector<Value>& args, Value value) {
    ClassInfo* cls = ClassOf(self);
    if (!cls) raise("NilObjectException", std::string(name) + " assigned on Nil");
    auto candidates = CollectMethods(cls, name, [](const MethodInfo& m) { return m.setter || m.setterCode; });
    if (candidates.empty())
        throw CallError("class " + cls->name + " has no assignable method " + std::string(name));
    const MethodInfo* m = ChooseOverload(candidates.all(), args, cls->name, name);
    InvokeSetter(*impl_, *m, self, args, std::move(value));
}

Value Runtime::callShared(std::string_view className, std::string_view name, std::vector<Value>& args) {
    ClassInfo* cls = findClass(className);
    if (!cls) throw CallError("unknown class " + std::string(className));
    RequireUsable(*impl_, cls);
    Candidates candidates;
    for (ClassInfo* c = cls; c; c = c->super)
        for (const auto& m : c->sharedMethods)
            if (EqualsNoCase(m.decl.name, name)) candidates.add(&m);
    if (candidates.empty())
        throw CallError("class " + cls->name + " has no shared method " + std::string(name));
    const MethodInfo* m = ChooseOverload(candidates.all(), args, cls->name, name);
    return InvokeMethod(*impl_, *m, nullptr, args);
}

Value Runtime::callSuperMethod(const Value& self, std::string_view fromClass, std::string_view name,
                               std::vector<Value>& args) {
    if (self.type() != Type::Object) raise("NilObjectException", "Super called on Nil");
    ClassInfo* from = findClass(fromClass);
    if (!from) throw CallError("unknown class " + std::string(fromClass));
    auto candidates = CollectMethods(from->super, name, [](const MethodInfo&) { return true; });
    if (candidates.empty()) {
        if (EqualsNoCase(name, "Constructor") && args.empty()) return Value();
        throw CallError("the superclass of " + from->name + " has no method " + std::string(name));
    }
    const MethodInfo* m = ChooseOverload(candidates.all(), args, "Super", name);
    return InvokeMethod(*impl_, *m, &self, args);
}

bool Runtime::hasMethod(std::string_view className, std::string_view name) const {
    ClassInfo* cls = findClass(className);
    return cls && !CollectMethods(cls, name, [](const MethodInfo&) { return true; }).empty();
}

bool Runtime::hasProperty(std::string_view className, std::string_view name) const {
    for (ClassInfo* c = findClass(className); c; c = c->super)
        for (const auto& p : c->properties)
            if (EqualsNoCase(p.name, name)) return true;
    return false;
}

bool Runtime::hasConstant(std::string_view className, std::string_view name) const {
    for (ClassInfo* c = findClass(className); c; c = c->super)
        for (const auto& k : c->constants)
            if (EqualsNoCase(k.name, name)) return true;
    return false;
}

std::vector<std::string> Runtime::memberNames(std::string_view className) const {
    std::vector<std::string> names;
    for (ClassInfo* c = findClass(className); c; c = c->super) {
        for (const auto& m : c->methods) names.push_back(m.decl.name);
        for (const auto& p : c->properties) names.push_back(p.name);
        for (const auto& k : c->constants) names.push_back(k.name);
        for (const auto& m : c->sharedMethods) names.push_back(m.decl.name);
    }
    return names;
}

std::vector<std::string> Runtime::globalNames() const {
    std::vector<std::string> names;
    for (const auto& [lower, overloads] : impl_->globalsByName)
        if (!overloads.empty()) names.push_back(overloads.front()->decl.name);
    return names;
}

std::string Runtime::pluginRegistering(std::string_view name) {
    auto registers = [&](const PluginInfo& p) {
        for (const auto& r : p.registrations) {
            if (r.kind == PluginInfo::Registration::Class && r.cls && EqualsNoCase(r.cls->name, name)) return true;
            if (r.kind == PluginInfo::Registration::Global &&
                EqualsNoCase(std::string_view(r.declaration).substr(0, r.declaration.find_first_of("( ")), name))
                return true;
        }
        return false;
    };
    for (const auto& p : impl_->plugins)
        if (registers(*p)) return p->name;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(impl_->options.pluginDir, ec)) {
        const std::string f = e.path().filename().string();
        if (f.starts_with("lib") && f.ends_with(".so")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            const PluginInfo& p = loadPlugin(f.string());
            if (registers(p)) return p.name;
        } catch (const std::exception&) {
        }
    }
    return "";
}

bool Runtime::hasSharedMethod(std::string_view className, std::string_view name) const {
    for (ClassInfo* c = findClass(className); c; c = c->super)
        for (const auto& m : c->sharedMethods)
            if (EqualsNoCase(m.decl.name, name)) return true;
    return false;
}

Value Runtime::constant(std::string_view className, std::string_view name) {
    ClassInfo* cls = findClass(className);
    if (!cls) throw CallError("unknown class " + std::string(className));
    for (ClassInfo* c = cls; c; c = c->super)
        for (const auto& k : c->constants)
            if (EqualsNoCase(k.name, name)) return ValueFromLiteral(k.type, k.valueText);
    throw CallError("class " + cls->name + " has no constant " + std::string(name));
}

ClassInfo* Runtime::findClass(std::string_view name) const {
    auto it = impl_->classes.find(Lower(name));
    return it == impl_->classes.end() ? nullptr : it->second;
}

const std::vector<ClassInfo*>& Runtime::classesInOrder() const { return impl_->classOrder; }

bool Runtime::isA(const Value& v, std::string_view className) const {
    ClassInfo* cls = ClassOf(v);
    if (!cls) return false;
    ClassInfo* want = findClass(className);
    if (want && want->kind != ClassKind::Interface) return cls->isSubclassOf(want);
    return cls->implements(className);
}

std::string Runtime::className(const Value& v) const {
    ClassInfo* cls = ClassOf(v);
    return cls ? cls->name : "Nil";
}

void Runtime::setYieldHandler(std::function<void()> handler) { impl_->yieldHandler = std::move(handler); }

void Runtime::yield() {
    // A plug-in yielding: what host code raises in this turn takes effect
    // when the plug-in's call returns, as RuntimeRaiseException does.
    try {
        RunHostEvents(0);
    } catch (const HostException& e) {
        if (!impl_->pending) impl_->pending = std::make_unique<HostException>(e);
    }
}

}  // namespace rbhost
