// Reference pages and `rbhost doc` entries from what plug-ins registered.
#include "reference_page.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "internal.h"

namespace rbtool {
namespace {

using rbhost::ClassInfo;
using R = rbhost::PluginInfo::Registration;

bool Same(const std::string& a, const std::string& b) { return rbhost::EqualsNoCase(a, b); }

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// Hands out each note once and remembers which were used.
struct NoteWriter {
    const ReferenceNotes* notes;
    std::set<std::string> used;

    // The text under key, each line indented by `indent`, after a blank line.
    void Write(std::ostream& out, const std::string& key, const std::string& indent) {
        if (!notes) return;
        const std::string k = Lower(key);
        const auto it = notes->byKey.find(k);
        if (it == notes->byKey.end() || !used.insert(k).second) return;
        std::istringstream lines(it->second.text);
        out << "\n";
        for (std::string line; std::getline(lines, line);) out << (line.empty() ? "" : indent) << line << "\n";
        if (!indent.empty()) out << "\n";  // the next item apart from the text
    }
};

std::string Heading(const R& r) {
    if (r.kind == R::Extension) return "Extension of " + r.extendedClass;
    std::string h = "Class " + r.cls->name;
    if (!r.cls->superName.empty()) h += " (inherits " + r.cls->superName + ")";
    return h;
}

// One class's members, each group as a list of declarations; a member's
// note follows its last declaration (overloads share one note).
void Members(std::ostream& out, const ClassInfo& c, const std::string& only = "", NoteWriter* notes = nullptr,
             const std::string& owner = "") {
    auto want = [&](const std::string& name) { return only.empty() || Same(name, only); };
    using Line = std::pair<std::string, std::string>;  // declaration, member name
    auto group = [&](const char* title, const std::vector<Line>& lines) {
        if (lines.empty()) return;
        out << "\n" << title << ":\n\n";
        for (size_t i = 0; i < lines.size(); ++i) {
            out << "- `" << lines[i].first << "`\n";
            const bool last = std::none_of(lines.begin() + long(i) + 1, lines.end(),
                                           [&](const Line& l) { return Same(l.second, lines[i].second); });
            if (notes && last && !lines[i].second.empty()) notes->Write(out, owner + "." + lines[i].second, "  ");
        }
    };
    std::vector<Line> lines;
    if (only.empty())
        for (const auto& i : c.interfaces) lines.push_back({i, ""});
    group("Implements", lines);
    lines.clear();
    for (const auto& p : c.properties)
        if (want(p.name)) lines.push_back({p.declarationText, p.name});
    group("Properties", lines);
    lines.clear();
    for (const auto& m : c.methods)
        if (want(m.decl.name)) lines.push_back({m.declarationText + (m.setter ? "  (also assigned)" : ""), m.decl.name});
    group("Methods", lines);
    lines.clear();
    for (const auto& e : c.events)
        if (want(e.decl.name)) lines.push_back({e.declarationText, e.decl.name});
    group("Events", lines);
    lines.clear();
    for (const auto& k : c.constants)
        if (want(k.name)) lines.push_back({k.declarationText + " = " + k.valueText, k.name});
    group("Constants", lines);
    lines.clear();
    for (const auto& m : c.sharedMethods)
        if (want(m.decl.name)) lines.push_back({m.declarationText, m.decl.name});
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

ReferenceNotes ReadReferenceNotes(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the notes " + path);
    ReferenceNotes notes;
    std::string* text = &notes.intro;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("## ", 0) == 0) {
            ReferenceNotes::Note note{Trimmed(line.substr(3)), "", number};
            const std::string k = Lower(note.key);
            const auto [it, added] = notes.byKey.emplace(k, note);
            if (!added)
                throw std::runtime_error(path + ":" + std::to_string(number) + ": a second note for " + note.key +
                                         " (the first at line " + std::to_string(it->second.line) + ")");
            text = &it->second.text;
            continue;
        }
        *text += line + "\n";
    }
    notes.intro = Trimmed(notes.intro);
    for (auto& [k, n] : notes.byKey) n.text = Trimmed(n.text);
    return notes;
}

void PrintReferencePage(std::ostream& final, const rbhost::PluginInfo& plugin, const ReferenceNotes* notes) {
    std::ostringstream out;
    NoteWriter writer{notes, {}};
    out << "# " << plugin.name << " reference\n\n"
        << "Generated from what the plug-in registers, in that order, with the written text of\n"
        << "`docs/reference/notes/" << plugin.name << ".md` under each entry:\n"
        << "`rbhost doc --page " << plugin.name << " --notes docs/reference/notes > docs/reference/" << plugin.name
        << ".md`.\n"
        << "The test `reference_pages` fails when this page and the plug-in disagree, or when a\n"
        << "note names nothing the plug-in registers; `rbhost doc NAME` prints one entry.\n\n"
        << "Interface version " << plugin.interfaceVersion << ".\n";
    if (notes && !notes->intro.empty()) out << "\n" << notes->intro << "\n";
    bool globals = false;
    const auto& regs = plugin.registrations;
    for (size_t i = 0; i < regs.size(); ++i) {
        const R& r = regs[i];
        if (r.kind == R::Global) {
            if (!globals) out << "\n## Global methods\n\n";
            globals = true;
            out << "- `" << r.declaration << "`" << (r.hasSetter ? "  (also assigned)" : "") << "\n";
            const std::string name = GlobalName(r.declaration);
            const bool lastOverload = i + 1 == regs.size() || regs[i + 1].kind != R::Global ||
                                      !Same(GlobalName(regs[i + 1].declaration), name);
            if (lastOverload) writer.Write(out, name, "  ");
            continue;
        }
        globals = false;
        out << "\n## " << Heading(r) << "\n";
        const std::string owner = r.kind == R::Extension ? r.extendedClass : r.cls->name;
        if (r.kind == R::Class) writer.Write(out, owner, "");
        Members(out, *r.cls, "", &writer, owner);
    }
    if (notes)
        for (const auto& [k, n] : notes->byKey)
            if (!writer.used.count(k))
                throw std::runtime_error("line " + std::to_string(n.line) + " of the notes: " + plugin.name +
                                         " registers nothing named " + n.key +
                                         " (write a global method, a class, or Class.Member)");
    final << out.str();
}

// The notes of an installed tree (share/doc/rbhost/reference/notes beside
// bin/), else those of the sources the command was built from.
std::string DefaultNotesDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto dir = exe.parent_path().parent_path() / "share/doc/rbhost/reference/notes";
        if (std::filesystem::is_directory(dir, ec)) return dir.string();
    }
#ifdef RB_SOURCE_NOTES_DIR
    if (std::filesystem::is_directory(RB_SOURCE_NOTES_DIR, ec)) return RB_SOURCE_NOTES_DIR;
#endif
    return "";
}

bool PrintDocEntries(std::ostream& out, const rbhost::Runtime& rt, const std::string& name,
                     const std::string& givenNotesDir) {
    const std::string notesDir = givenNotesDir.empty() ? DefaultNotesDir() : givenNotesDir;
    const size_t dot = name.find('.');
    const std::string owner = dot == std::string::npos ? "" : name.substr(0, dot);
    const std::string member = dot == std::string::npos ? name : name.substr(dot + 1);
    bool found = false;
    for (const auto& p : rt.plugins()) {
        ReferenceNotes notes;
        const std::string notesFile = notesDir + "/" + p->name + ".md";
        if (!notesDir.empty()) {
            std::ifstream probe(notesFile);
            if (probe) notes = ReadReferenceNotes(notesFile);
        }
        NoteWriter writer{&notes, {}};
        std::string global;  // the global method of this plug-in that matched
        for (const R& r : p->registrations) {
            if (r.kind == R::Global) {
                if (owner.empty() && Same(GlobalName(r.declaration), member)) {
                    // Overloads of one plug-in under one heading, its note after them.
                    if (global.empty())
                        out << (found ? "\n" : "") << "## Global method " << GlobalName(r.declaration) << " ("
                            << p->name << ")\n\n";
                    out << "- `" << r.declaration << "`\n";
                    global = GlobalName(r.declaration);
                    found = true;
                }
                continue;
            }
            if (!global.empty()) {
                writer.Write(out, global, "  ");
                global.clear();
            }
            const ClassInfo& c = *r.cls;
            const std::string cname = r.kind == R::Extension ? r.extendedClass : c.name;
            if (owner.empty() && r.kind == R::Class && Same(c.name, member)) {
                out << (found ? "\n" : "") << "## " << Heading(r) << " (" << p->name << ")\n";
                writer.Write(out, cname, "");
                Members(out, c, "", &writer, cname);
                found = true;
            } else if (const std::string named = MemberNamed(c, member);
                       !named.empty() && (owner.empty() || Same(cname, owner) || Same(c.name, owner))) {
                out << (found ? "\n" : "") << "## " << Heading(r) << ", " << named << " (" << p->name << ")\n";
                Members(out, c, member, &writer, cname);
                found = true;
            }
        }
        if (!global.empty()) writer.Write(out, global, "  ");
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
