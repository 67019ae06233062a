#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "rbhost/runtime.h"

namespace rbtool {

// Written text for a page (docs/reference/notes/<Deliverable>.md): what
// stands before the first "## " heading goes under the title, and each
// "## KEY" section under the entry KEY names: a global method, a class, or
// Class.Member (the extended class's name for an extension).
struct ReferenceNotes {
    std::string intro;
    struct Note {
        std::string key;  // as written
        std::string text;
        int line = 0;
    };
    std::map<std::string, Note> byKey;  // lowercased key
};

// Reads `path`; throws std::runtime_error on a section written twice.
ReferenceNotes ReadReferenceNotes(const std::string& path);

// docs/reference/<Deliverable>.md: everything the plug-in registered, with
// its declarations, in registration order, and the notes' text under each
// entry. Throws std::runtime_error (writing nothing) when a note names no
// entry of the plug-in, so notes cannot outlive what they describe.
void PrintReferencePage(std::ostream& out, const rbhost::PluginInfo& plugin, const ReferenceNotes* notes = nullptr);

// `rbhost doc NAME`: the entries of every loaded plug-in named NAME (a class,
// Class.Member, or a member or global method name), with the written text
// of notesDir/<Plug-in>.md (by default those of the installed tree,
// share/doc/rbhost/reference/notes, else of the sources). False when none is.
bool PrintDocEntries(std::ostream& out, const rbhost::Runtime& rt, const std::string& name,
                     const std::string& notesDir = "");

// Every name `doc` knows, for near-name messages.
std::vector<std::string> DocNames(const rbhost::Runtime& rt);

}  // namespace rbtool
