// Reference pages and `rbhost doc` entries from what plug-ins registered.
#include "reference_page.h"

#include <vector>

#include "internal.h"

namespace rbtool {
namespace {

using rbhost::ClassInfo;
using R = rbhost::PluginInfo::Registration;

bool Same(const std::string& a, const std::string& b) { return rbhost::EqualsNoCase(a, b); }

std::string Heading(const R& r) {
    if (r.kind == R::Extension) return "Extension of " + r.extendedClass;
    std::string h = "Class " + r.cls->name;
    if (!r.cls->superName.empty()) h += " (inherits " + r.cls->superName + ")";
    return h;
}

// One class's members, each group as a list of declarations.
void Members(std::ostream& out, const ClassInfo& c, const std::string& only = "") {
    auto want = [&](const std::string& name) { return only.empty() || Same(name, only); };
    auto group = [&](const char* title, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        out << "\n" << title << ":\n\n";
        for (const auto& l : lines) out << "- `" << l << "`\n";
    };
    std::vector<std::string> lines;
    if (only.empty())
        for (const auto& i : c.interfaces) lines.push_back(i);
    group("Implements", lines);
    lines.clear();
    for (const auto& p : c.properties)
        if (want(p.name)) lines.push_back(p.declarationText);
    group("Properties", lines);
    lines.clear();
    for (const auto& m : c.methods)
        if (want(m.decl.name)) lines.push_back(m.declarationText + (m.setter ? "  (also assigned)" : ""));
    group("Methods", lines);
    lines.clear();
    for (const auto& e : c.events)
        if (want(e.decl.name)) lines.push_back(e.declarationText);
    group("Events", lines);
    lines.clear();
    for (const auto& k : c.constants)
        if (want(k.name)) lines.push_back(k.declarationText + " = " + k.valueText);
    group("Constants", lines);
    lines.clear();
    for (const auto& m : c.sharedMethods)
        if (want(m.decl.name)) lines.push_back(m.declarationText);
    group("Shared methods", lines);
}

// The member's name as registered, "" when the class has none of that name.
std::string MemberNamed(const ClassInfo& c, const std::string& name) {
    for (const auto& p : c.properties)
        if (Same(p.name, name)) return p.name;
    for (const auto& m : c.methods)
        if (Same(m.decl.name, name)) return m.decl.name;
    for (const auto& e : c.events)
        if (Same(e.decl.name, name)) return e.decl.name;
    for (const auto& k : c.constants)
        if (Same(k.name, name)) return k.name;
    for (const auto& m : c.sharedMethods)
        if (Same(m.decl.name, name)) return m.decl.name;
    return "";
}

std::string GlobalName(const std::string& declaration) {
    return declaration.substr(0, declaration.find_first_of("( "));
}

}  // namespace

void PrintReferencePage(std::ostream& out, const rbhost::PluginInfo& plugin) {
    out << "# " << plugin.name << " reference\n\n"
        << "Generated from what the plug-in registers, in that order:\n"
        << "`rbhost doc --page " << plugin.name << " > docs/reference/" << plugin.name << ".md`.\n"
        << "The test `reference_pages` fails when this page and the plug-in disagree;\n"
        << "`rbhost doc NAME` prints one entry. What the calls do is told in the library's\n"
        << "notes (the README of its folder under `plugins/`) and the top README.\n\n"
        << "Interface version " << plugin.interfaceVersion << ".\n";
    bool globals = false;
    for (const R& r : plugin.registrations) {
        if (r.kind == R::Global) {
            if (!globals) out << "\n## Global methods\n\n";
            globals = true;
            out << "- `" << r.declaration << "`" << (r.hasSetter ? "  (also assigned)" : "") << "\n";
            continue;
        }
        globals = false;
        out << "\n## " << Heading(r) << "\n";
        Members(out, *r.cls);
    }
}

bool PrintDocEntries(std::ostream& out, const rbhost::Runtime& rt, const std::string& name) {
    const size_t dot = name.find('.');
    const std::string owner = dot == std::string::npos ? "" : name.substr(0, dot);
    const std::string member = dot == std::string::npos ? name : name.substr(dot + 1);
    bool found = false;
    const rbhost::PluginInfo* lastGlobals = nullptr;
    for (const auto& p : rt.plugins()) {
        for (const R& r : p->registrations) {
            if (r.kind == R::Global) {
                if (owner.empty() && Same(GlobalName(r.declaration), member)) {
                    // Overloads of one plug-in under one heading.
                    if (lastGlobals != p.get())
                        out << (found ? "\n" : "") << "## Global method " << GlobalName(r.declaration) << " ("
                            << p->name << ")\n\n";
                    out << "- `" << r.declaration << "`\n";
                    lastGlobals = p.get();
                    found = true;
                }
                continue;
            }
            const ClassInfo& c = *r.cls;
            const std::string cname = r.kind == R::Extension ? r.extendedClass : c.name;
            if (owner.empty() && r.kind == R::Class && Same(c.name, member)) {
                out << (found ? "\n" : "") << "## " << Heading(r) << " (" << p->name << ")\n";
                Members(out, c);
                found = true;
            } else if (const std::string named = MemberNamed(c, member);
                       !named.empty() && (owner.empty() || Same(cname, owner) || Same(c.name, owner))) {
                out << (found ? "\n" : "") << "## " << Heading(r) << ", " << named << " (" << p->name << ")\n";
                Members(out, c, member);
                found = true;
            }
        }
    }
    return found;
}

std::vector<std::string> DocNames(const rbhost::Runtime& rt) {
    std::vector<std::string> names;
    for (const auto& p : rt.plugins())
        for (const R& r : p->registrations) {
            if (r.kind == R::Global) {
                names.push_back(GlobalName(r.declaration));
                continue;
            }
            if (r.kind == R::Class) names.push_back(r.cls->name);
            for (const auto& m : rt.memberNames(r.kind == R::Class ? r.cls->name : r.extendedClass)) names.push_back(m);
        }
    return names;
}

}  // namespace rbtool
