// Turning the records a plug-in registers into the host's classes and
// methods. Declarations are parsed once, here.
#include <cstring>

#include "internal.h"

namespace rbhost {
namespace {

MethodInfo MethodFrom(void* fn, void* setter, const char* decl, uint32_t flags, ClassInfo* owner) {
    MethodInfo m;
    m.declarationText = decl ? decl : "";
    m.decl = ParseDeclaration(m.declarationText);
    m.function = fn;
    m.setter = setter;
    m.flags = flags;
    m.owner = owner;
    return m;
}

// Method lists are read in the record form the reported host version knows.
std::vector<MethodInfo> MethodsOf(const MethodDefinition* list, uint32_t count, bool oldForm,
                                  ClassInfo* owner) {
    std::vector<MethodInfo> out;
    if (!list) return out;
    for (uint32_t i = 0; i < count; ++i) {
        if (oldForm) {
            const auto& r = reinterpret_cast<const MethodDefinitionOld*>(list)[i];
            out.push_back(MethodFrom(r.function, r.setterFunction, r.declaration, 0, owner));
        } else {
            const auto& r = list[i];
            out.push_back(MethodFrom(r.function, r.setterFunction, r.declaration, r.flags, owner));
        }
    }
    return out;
}

void AddMembers(Runtime::Impl& impl, ClassInfo* cls, const ClassDefinition* def, bool isExtension) {
    const bool oldForm = impl.options.hostVersion < rbsdk::kFourFieldMethodsVersion;
    for (uint32_t i = 0; def->properties && i < def->propertyCount; ++i) {
        const PropertyDefinition& p = def->properties[i];
        PropertyInfo info;
        info.declarationText = p.declaration ? p.declaration : "";
        Declaration d = ParseDeclaration(info.declarationText);
        info.name = p.name ? p.name : d.name;
        info.type = d.result;
        info.flags = p.flags;
        info.def = &p;
        info.owner = cls;
        cls->properties.push_back(std::move(info));
    }
    for (auto& m : MethodsOf(def->methods, def->methodCount, oldForm, cls)) {
        m.isExtension = isExtension;
        cls->methods.push_back(std::move(m));
    }
    for (uint32_t i = 0; def->events && i < def->eventCount; ++i) {
        EventInfo e;
        e.declarationText = def->events[i].declaration ? def->events[i].declaration : "";
        e.decl = ParseDeclaration(e.declarationText);
        e.def = &def->events[i];
        e.owner = cls;
        cls->events.push_back(std::move(e));
    }
    for (uint32_t i = 0; def->eventInstances && i < def->eventInstanceCount; ++i)
        cls->eventInstances.push_back(def->eventInstances[i]);
    for (uint32_t i = 0; def->constants && i < def->constantCount; ++i) {
        const ConstantDefinition& c = def->constants[i];
        ConstantInfo info;
        info.declarationText = c.declaration ? c.declaration : "";
        std::string decl = info.declarationText;
        std::string value = c.value ? c.value : "";
        if (auto eq = decl.find('='); eq != std::string::npos) {
            if (value.empty()) value = decl.substr(eq + 1);
            decl = decl.substr(0, eq);
        }
        Declaration d = ParseDeclaration(decl);
        info.name = d.name;
        info.type = d.result;
        if (info.type.isVoid()) {
            std::string_view v = value;
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            info.type.type = (!v.empty() && v.front() == '"') ? Type::String
                             : v.find('.') != std::string_view::npos ? Type::Double
                                                                    : Type::Integer;
        }
        info.valueText = value;
        info.flags = c.flags;
        cls->constants.push_back(std::move(info));
    }
    if (def->interfaces) {
        std::string all = def->interfaces;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(',', start);
            if (end == std::string::npos) end = all.size();
            std::string one = all.substr(start, end - start);
            while (!one.empty() && one.front() == ' ') one.erase(one.begin());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            if (!one.empty()) cls->interfaces.push_back(one);
            start = end + 1;
        }
    }
    // Shared methods exist only in full records, and only hosts that know
    // them read the field.
    if (def->version >= rbsdk::kClassRecordVersion &&
        impl.options.hostVersion >= rbsdk::kSharedMethodsVersion)
        cls->sharedMethods = MethodsOf(def->sharedMethods, def->sharedMethodCount, oldForm, cls);
}

ClassInfo* Find(Runtime::Impl& impl, const std::string& name) {
    auto it = impl.classes.find(Lower(name));
    return it == impl.classes.end() ? nullptr : it->second;
}

// The host writes the layout into the plug-in's own (writable) record.
void LayOut(Runtime::Impl& impl, ClassInfo* cls, ClassInfo* super) {
    cls->super = super;
    cls->awaitingSuper = false;
    impl.layoutClass(cls);
    const_cast<ClassDefinition*>(cls->def)->forSystemUse = cls->dataOffset;
}

void MergeExtension(ClassInfo* target, const ClassInfo* ext) {
    for (auto m : ext->methods) {
        m.owner = target;
        target->methods.push_back(std::move(m));
    }
    for (auto p : ext->properties) {
        p.owner = target;
        target->properties.push_back(std::move(p));
    }
    for (auto& c : ext->constants) target->constants.push_back(c);
    for (auto& m : ext->sharedMethods) target->sharedMethods.push_back(m);
}

// A class has become usable: lay out the classes that waited for it as their
// superclass (and theirs in turn), and merge the extensions that waited for it.
void Arrived(Runtime::Impl& impl, ClassInfo* arrived) {
    std::vector<ClassInfo*> ready{arrived};
    while (!ready.empty()) {
        ClassInfo* parent = ready.back();
        ready.pop_back();
        auto& waiting = impl.awaitingSuper;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (!EqualsNoCase((*it)->superName, parent->name)) {
                ++it;
                continue;
            }
            LayOut(impl, *it, parent);
            ready.push_back(*it);
            it = waiting.erase(it);
        }
        auto& exts = impl.awaitingTarget;
        for (auto it = exts.begin(); it != exts.end();) {
            if (!EqualsNoCase((*it)->name, parent->name)) {
                ++it;
                continue;
            }
            MergeExtension(parent, *it);
            it = exts.erase(it);
        }
    }
}

}  // namespace

void RegisterClassFromRecord(Runtime::Impl& impl, ClassDefinition* def) {
    if (!def || !def->name || !impl.loading) return;
    if (impl.classes.count(Lower(def->name))) return;  // the first registration holds
    auto cls = std::make_unique<ClassInfo>();
    cls->name = def->name;
    cls->kind = ClassKind::Plugin;
    cls->def = def;
    cls->plugin = impl.loading;
    cls->flags = def->flags;
    cls->dataSize = def->dataSize;
    cls->superName = def->superName ? def->superName : "";
    AddMembers(impl, cls.get(), def, false);
    ClassInfo* super = cls->superName.empty() ? impl.classes.at("object") : Find(impl, cls->superName);
    // A superclass from a plug-in that loads later: the class waits for it.
    if (super && !super->awaitingSuper && super->kind != ClassKind::Interface)
        LayOut(impl, cls.get(), super);
    else
        cls->awaitingSuper = true;
    ClassInfo* c = impl.addClass(std::move(cls));
    for (auto& e : c->events) impl.eventsByDef[e.def] = &e;
    PluginInfo::Registration r;
    r.kind = PluginInfo::Registration::Class;
    r.cls = c;
    impl.loading->registrations.push_back(r);
    if (c->awaitingSuper)
        impl.awaitingSuper.push_back(c);
    else
        Arrived(impl, c);
}

void RegisterExtensionFromRecord(Runtime::Impl& impl, ClassExtensionDefinition* def) {
    if (!def || !def->name || !impl.loading) return;
    // The extension's own members, as registered, for inspection...
    auto ext = std::make_unique<ClassInfo>();
    ext->name = def->name;
    ext->kind = ClassKind::Builtin;
    ext->def = def;
    ext->plugin = impl.loading;
    ext->flags = def->flags;
    AddMembers(impl, ext.get(), def, true);
    // ...and merged into the class they extend, now or when it arrives.
    ClassInfo* target = Find(impl, def->name);
    if (target && !target->awaitingSuper)
        MergeExtension(target, ext.get());
    else
        impl.awaitingTarget.push_back(ext.get());
    PluginInfo::Registration r;
    r.kind = PluginInfo::Registration::Extension;
    r.cls = ext.get();
    r.extendedClass = target ? target->name : ext->name;
    impl.classStore.push_back(std::move(ext));
    impl.loading->registrations.push_back(r);
}

std::string UnusableReason(const Runtime::Impl& impl, const ClassInfo* cls) {
    if (!cls || !cls->awaitingSuper) return "";
    // Name the first class of the chain that was never registered.
    const ClassInfo* c = cls;
    std::string missing = c->superName;
    for (int depth = 0; depth < 1000; ++depth) {
        auto it = impl.classes.find(Lower(missing));
        if (it == impl.classes.end() || !it->second->awaitingSuper) break;
        c = it->second;
        missing = c->superName;
    }
    std::string msg = "class " + cls->name + " cannot be used: ";
    msg += c == cls ? "its superclass " + missing : "superclass " + missing + " of " + c->name;
    return msg + " was never registered";
}

void RequireUsable(const Runtime::Impl& impl, const ClassInfo* cls) {
    if (std::string why = UnusableReason(impl, cls); !why.empty()) throw CallError(why);
}

std::string Runtime::unusableReason(std::string_view className) const {
    return UnusableReason(*impl_, findClass(className));
}

void RegisterGlobalFromRecord(Runtime::Impl& impl, MethodDefinition* def) {
    if (!def || !impl.loading) return;
    const bool oldForm = impl.options.hostVersion < rbsdk::kFourFieldMethodsVersion;
    auto g = std::make_unique<GlobalMethod>();
    g->m = MethodFrom(def->function, def->setterFunction, def->declaration,
                      oldForm ? 0 : def->flags, nullptr);
    g->plugin = impl.loading;
    PluginInfo::Registration r;
    r.kind = PluginInfo::Registration::Global;
    r.declaration = g->m.declarationText;
    r.flags = g->m.flags;
    r.hasSetter = g->m.setter != nullptr;
    impl.loading->registrations.push_back(r);
    impl.globalsByName[Lower(g->m.decl.name)].push_back(&g->m);
    impl.globals.push_back(std::move(g));
}

}  // namespace rbhost
