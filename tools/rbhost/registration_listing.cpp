// `rbhost inspect`: what a plug-in announced and registered, as the host keeps it.
#include "registration_listing.h"

#include <sstream>

#include "internal.h"
#include "json.h"

namespace rbtool {
namespace {

using rbhost::ClassInfo;

const char* AccessorKind(const void* fn) {
    if (!fn) return "none";
    return rbsdk::IsStandardAccessor(fn) ? "standard" : "custom";
}

std::string MethodJson(const rbhost::MethodInfo& m) {
    std::ostringstream o;
    o << "{\"declaration\":" << JsonString(m.declarationText) << ",\"flags\":" << m.flags
      << ",\"hasSetter\":" << (m.setter ? "true" : "false") << "}";
    return o.str();
}

template <typename T, typename F>
std::string JsonList(const std::vector<T>& items, F each) {
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ",";
        s += each(items[i]);
    }
    return s + "]";
}

std::string ClassJson(const ClassInfo& c, bool extension, const std::string& extended) {
    std::ostringstream o;
    o << "{\"kind\":" << (extension ? "\"extension\"" : "\"class\"") << ",\"name\":" << JsonString(c.name);
    if (extension) o << ",\"extends\":" << JsonString(extended);
    if (!extension)
        o << ",\"superclass\":" << (c.superName.empty() ? "null" : JsonString(c.superName))
          << ",\"instanceDataSize\":" << c.dataSize;
    o << ",\"flags\":" << c.flags;
    o << ",\"interfaces\":" << JsonList(c.interfaces, [](const std::string& s) { return JsonString(s); });
    o << ",\"properties\":" << JsonList(c.properties, [](const rbhost::PropertyInfo& p) {
        std::ostringstream q;
        q << "{\"name\":" << JsonString(p.name) << ",\"declaration\":" << JsonString(p.declarationText)
          << ",\"flags\":" << p.flags << ",\"getter\":\"" << AccessorKind(p.def ? p.def->getter : nullptr)
          << "\",\"setter\":\"" << AccessorKind(p.def ? p.def->setter : nullptr) << "\",\"param\":"
          << (p.def ? p.def->param : 0) << "}";
        return q.str();
    });
    o << ",\"methods\":" << JsonList(c.methods, MethodJson);
    o << ",\"events\":" << JsonList(c.events, [](const rbhost::EventInfo& e) {
        return "{\"declaration\":" + JsonString(e.declarationText) + "}";
    });
    o << ",\"constants\":" << JsonList(c.constants, [](const rbhost::ConstantInfo& k) {
        return "{\"declaration\":" + JsonString(k.declarationText) + ",\"value\":" + JsonString(k.valueText) + "}";
    });
    o << ",\"sharedMethods\":" << JsonList(c.sharedMethods, MethodJson);
    o << "}";
    return o.str();
}

void ClassText(std::ostream& out, const ClassInfo& c, bool extension, const std::string& extended) {
    if (extension) {
        out << "extension of " << c.name << " (host class " << extended << ", flags " << c.flags << ")\n";
    } else {
        out << "class " << c.name;
        if (!c.superName.empty()) out << " inherits " << c.superName;
        out << " (flags " << c.flags << ", instance data " << c.dataSize << " bytes)\n";
    }
    for (const auto& i : c.interfaces) out << "  implements " << i << "\n";
    for (const auto& p : c.properties)
        out << "  property " << p.declarationText << "  [flags " << p.flags << ", get "
            << AccessorKind(p.def ? p.def->getter : nullptr) << ", set "
            << AccessorKind(p.def ? p.def->setter : nullptr) << ", param " << (p.def ? p.def->param : 0) << "]\n";
    for (const auto& m : c.methods)
        out << "  method " << m.declarationText << "  [flags " << m.flags << (m.setter ? ", setter" : "") << "]\n";
    for (const auto& e : c.events) out << "  event " << e.declarationText << "\n";
    for (const auto& k : c.constants) out << "  const " << k.declarationText << " = " << k.valueText << "\n";
    for (const auto& m : c.sharedMethods)
        out << "  shared " << m.declarationText << "  [flags " << m.flags << (m.setter ? ", setter" : "") << "]\n";
}

}  // namespace

void PrintInspection(std::ostream& out, const rbhost::Runtime& rt, const rbhost::PluginInfo& plugin, bool json) {
    using R = rbhost::PluginInfo::Registration;
    if (json) {
        out << "{\"plugin\":" << JsonString(plugin.name) << ",\"path\":" << JsonString(plugin.path)
            << ",\"hostVersion\":" << rt.options().hostVersion << ",\"interfaceVersion\":" << plugin.interfaceVersion
            << ",\"registrations\":[";
        for (size_t i = 0; i < plugin.registrations.size(); ++i) {
            const R& r = plugin.registrations[i];
            if (i) out << ",";
            if (r.kind == R::Global)
                out << "{\"kind\":\"global\",\"declaration\":" << JsonString(r.declaration) << ",\"flags\":" << r.flags
                    << ",\"hasSetter\":" << (r.hasSetter ? "true" : "false") << "}";
            else
                out << ClassJson(*r.cls, r.kind == R::Extension, r.extendedClass);
        }
        out << "]}\n";
        return;
    }
    out << plugin.name << " (" << plugin.path << ")\n";
    out << "interface version " << plugin.interfaceVersion << ", host version " << rt.options().hostVersion << "\n";
    if (plugin.registrations.empty()) out << "registered nothing\n";
    for (const R& r : plugin.registrations) {
        if (r.kind == R::Global)
            out << "global " << r.declaration << "  [flags " << r.flags << (r.hasSetter ? ", setter" : "") << "]\n";
        else
            ClassText(out, *r.cls, r.kind == R::Extension, r.extendedClass);
    }
}

}  // namespace rbtool
