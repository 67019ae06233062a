// Host code seen by plug-ins: classes and globals that host code defines,
// and the C function pointers handed out for events, interface routines and
// loaded methods.
#include <sstream>

#include "ffi_call.h"
#include "internal.h"

namespace rbhost {
namespace {

std::string Key(const char* kind, const void* a, std::string_view b = {}) {
    std::ostringstream s;
    s << kind << ':' << a << ':' << b;
    return s.str();
}

// Cached: one closure per key for the process.
void* ClosureFor(Runtime::Impl& impl, const std::string& key, const Declaration& decl, bool withSelf,
                 ClosureTarget target) {
    std::lock_guard<std::mutex> guard(impl.closureLock);
    auto it = impl.closures.find(key);
    if (it != impl.closures.end()) return it->second;
    void* code = MakeClosure(MakeSignature(ParamsOf(decl, withSelf), ResultOf(decl)), std::move(target));
    impl.closures[key] = code;
    return code;
}

// Host code receives (self, args...) as the C function's parameters.
ClosureTarget WithSelf(std::function<Value(const Value& self, std::vector<Value>& rest)> f) {
    return [f = std::move(f)](std::vector<Value>& all) {
        Value self = all.empty() ? Value() : all[0];
        std::vector<Value> rest(all.begin() + (all.empty() ? 0 : 1), all.end());
        Value r = f(self, rest);
        for (size_t i = 0; i < rest.size(); ++i) all[i + 1] = rest[i];
        return r;
    };
}

// "Process", or "Process(row as Integer) as Integer": the name before any '('.
std::string_view DeclaredName(const char* text) {
    std::string_view v = text ? text : "";
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    v = v.substr(0, v.find_first_of("( "));
    return v;
}

bool SameParamTypes(const Declaration& a, const Declaration& b) {
    if (a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i) {
        const TypeRef& x = a.params[i].type;
        const TypeRef& y = b.params[i].type;
        if (x.type != y.type || x.isArray != y.isArray || a.params[i].byRef != b.params[i].byRef) return false;
        if (x.type == Type::Object && !EqualsNoCase(x.className, y.className)) return false;
    }
    return true;
}

}  // namespace

void Runtime::defineGlobal(const std::string& declaration, HostCode code) {
    auto g = std::make_unique<GlobalMethod>();
    g->m.declarationText = declaration;
    g->m.decl = ParseDeclaration(declaration);
    g->m.code = std::move(code);
    impl_->globalsByName[Lower(g->m.decl.name)].push_back(&g->m);
    impl_->globals.push_back(std::move(g));
}

ClassInfo* Runtime::defineClass(ScriptClassSpec desc) {
    if (findClass(desc.name)) throw CallError("class " + desc.name + " is already defined");
    auto cls = std::make_unique<ClassInfo>();
    cls->name = desc.name;
    cls->kind = ClassKind::Script;
    cls->superName = desc.superName;
    cls->super = desc.superName.empty() ? findClass("Object") : findClass(desc.superName);
    if (!cls->super) throw CallError("unknown superclass " + desc.superName + " of " + desc.name);
    RequireUsable(*impl_, cls->super);
    if (cls->super->kind == ClassKind::Interface) throw CallError(desc.superName + " is an interface");
    cls->interfaces = desc.interfaces;
    for (auto& m : desc.methods) {
        MethodInfo info;
        info.declarationText = m.declaration;
        info.decl = ParseDeclaration(m.declaration);
        info.code = std::move(m.code);
        info.owner = cls.get();
        cls->methods.push_back(std::move(info));
    }
    for (auto& e : desc.events) {
        Declaration d = ParseDeclaration(e.declaration);
        cls->scriptEvents[Lower(d.name)] = std::move(e.code);
    }
    for (const auto& p : desc.properties) {
        PropertyInfo info;
        info.declarationText = p;
        Declaration d = ParseDeclaration(p);
        info.name = d.name;
        info.type = d.result;
        info.scriptSlot = 0;  // placed by layoutClass
        info.owner = cls.get();
        cls->properties.push_back(std::move(info));
    }
    cls->construct = std::move(desc.construct);
    impl_->layoutClass(cls.get());
    return impl_->addClass(std::move(cls));
}

void Runtime::declareInterface(const std::string& name, const std::vector<std::string>& methods) {
    InterfaceInfo info;
    info.name = name;
    for (const auto& m : methods) {
        info.methods.push_back(ParseDeclaration(m));
        info.methodTexts.push_back(m);
    }
    impl_->interfaces[Lower(name)] = std::move(info);
    if (!findClass(name)) {
        auto cls = std::make_unique<ClassInfo>();
        cls->name = name;
        cls->kind = ClassKind::Interface;
        impl_->addClass(std::move(cls));
    }
}

Value Runtime::newException(std::string_view className, std::string message) {
    ClassInfo* cls = findClass(className);
    if (!cls) cls = findClass("RuntimeException");
    Value e = Value::Object(Obj::Adopt(AllocateObject(cls)));
    try {
        if (!message.empty()) setProperty(e, "Message", Value::Text(message));
    } catch (...) {
    }
    return e;
}

void Runtime::raise(std::string_view className, std::string message) {
    Value e = newException(className, message);
    throw HostException(e, this->className(e), std::move(message));
}

// Entry implementations that hand out host code.

void* EventInstanceFor(Runtime::Impl& impl, HostObject obj, const EventDefinition* def) {
    if (!obj || !def) return nullptr;
    auto it = impl.eventsByDef.find(def);
    if (it == impl.eventsByDef.end()) return nullptr;
    const EventInfo* ev = it->second;
    // The nearest class below the event's owner that implements it wins:
    // host code by name, a plug-in subclass through its event-instance rows.
    for (ClassInfo* c = obj->cls; c && c != ev->owner; c = c->super) {
        if (c->kind == ClassKind::Plugin) {
            for (const auto& row : c->eventInstances)
                if (row.implementation && EqualsNoCase(DeclaredName(row.name), ev->decl.name))
                    return row.implementation;
            continue;
        }
        if (c->kind != ClassKind::Script) continue;
        auto h = c->scriptEvents.find(Lower(ev->decl.name));
        if (h == c->scriptEvents.end()) continue;
        HostCode code = h->second;
        return ClosureFor(impl, Key("event", c, ev->decl.name + std::to_string(reinterpret_cast<uintptr_t>(ev))),
                          ev->decl, true, WithSelf([code](const Value& self, std::vector<Value>& args) {
                              return code(self, args);
                          }));
    }
    return nullptr;
}

void* InterfaceRoutineFor(Runtime::Impl& impl, HostObject obj, const char* iface, const char* method) {
    if (!obj || !iface || !method) return nullptr;
    auto it = impl.interfaces.find(Lower(iface));
    if (it == impl.interfaces.end() || !obj->cls->implements(iface)) return nullptr;
    const InterfaceInfo& info = it->second;
    bool found = false;
    for (ClassInfo* c = obj->cls; c && !found; c = c->super)
        for (const auto& m : c->methods)
            if (EqualsNoCase(m.decl.name, method)) found = true;
    if (!found) return nullptr;
    for (const auto& d : info.methods) {
        if (!EqualsNoCase(d.name, method)) continue;
        std::string name = d.name;
        return ClosureFor(impl, Key("iface", &info, name), d, true,
                          WithSelf([name](const Value& self, std::vector<Value>& args) {
                              return Runtime::current().callMethod(self, name, args);
                          }));
    }
    return nullptr;
}

void* ObjectMethodFor(Runtime::Impl& impl, HostObject obj, const char* prototype) {
    if (!obj || !prototype) return nullptr;
    Declaration want;
    try {
        want = ParseDeclaration(prototype);
    } catch (...) {
        return nullptr;
    }
    for (ClassInfo* c = obj->cls; c; c = c->super)
        for (const auto& m : c->methods) {
            if (!EqualsNoCase(m.decl.name, want.name) || !SameParamTypes(m.decl, want)) continue;
            const MethodInfo* target = &m;
            return ClosureFor(impl, Key("objm", target), m.decl, true,
                              WithSelf([target](const Value& self, std::vector<Value>& args) {
                                  return InvokeMethod(Runtime::current().impl(), *target, &self, args);
                              }));
        }
    return nullptr;
}

void* GlobalMethodFor(Runtime::Impl& impl, const char* prototype) {
    if (!prototype) return nullptr;
    Declaration want;
    try {
        want = ParseDeclaration(prototype);
    } catch (...) {
        return nullptr;
    }
    for (const auto& g : impl.globals) {
        if (!EqualsNoCase(g->m.decl.name, want.name) || !SameParamTypes(g->m.decl, want)) continue;
        const MethodInfo* target = &g->m;
        return ClosureFor(impl, Key("glob", target), g->m.decl, false, [target](std::vector<Value>& args) {
            return InvokeMethod(Runtime::current().impl(), *target, nullptr, args);
        });
    }
    return nullptr;
}

}  // namespace rbhost
