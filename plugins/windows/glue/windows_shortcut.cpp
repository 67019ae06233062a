// WindowsShortCutZPX: writes, changes and resolves shell link files through
// the shell link object.
#include <cstddef>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "glue/com_calls.h"

namespace windows {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct ShortCutData {
    HostString target;
    HostString arguments;
    HostString location;
    HostString workingDirectory;
    int32_t command;
    HostString icon;
    int32_t iconID;
    HostObject parentWindow;
    HostString description;
};

extern ClassDefinition gShortCutClass;

ShortCutData* Data(HostObject o) { return bridge::InstanceData<ShortCutData>(gShortCutClass, o); }

void Clear(HostString& s) {
    if (s) bridge::REALUnlockString(s);
    s = nullptr;
}

// Text the shell returns in the ANSI code page, which is UTF-8 here.
void Replace(HostString& field, const char* text) {
    Clear(field);
    field = bridge::BuildHostString(std::string_view(text), rbsdk::kEncodingUTF8);
}

// A shell link and its IPersistFile.
struct Link {
    ComRef<com::IShellLinkA> shell;
    ComRef<com::IPersistFile> file;
    bool Make() {
        return com::Succeeded(com::CoCreateInstance(com::CLSID_ShellLink, nullptr, com::CLSCTX_INPROC_SERVER,
                                                    com::IID_IShellLinkA, shell.out())) &&
               com::Succeeded(shell->QueryInterface(com::IID_IPersistFile, file.out()));
    }
};

bool CreateShortCut(HostObject o) {
    ShortCutData* d = Data(o);
    if (!d) return false;
    ComScope scope;
    Link link;
    if (!link.Make()) return false;
    const auto path = WidePath(d->location);
    const AnsiArg target(d->target), arguments(d->arguments), workingDirectory(d->workingDirectory),
        description(d->description);
    bool ok = com::Succeeded(link.shell->SetPath(target.get())) &&
              com::Succeeded(link.shell->SetArguments(arguments.get())) &&
              com::Succeeded(link.shell->SetWorkingDirectory(workingDirectory.get())) &&
              com::Succeeded(link.shell->SetShowCmd(d->command));
    // The description goes into the link whenever one is set.
    if (ok && d->description) ok = com::Succeeded(link.shell->SetDescription(description.get()));
    ok = ok && path && com::Succeeded(link.file->Save(path->c_str(), 1)) &&
         com::Succeeded(link.file->SaveCompleted(path->c_str()));
    return ok;
}

bool AddShortCutIcon(HostObject o) {
    ShortCutData* d = Data(o);
    if (!d) return false;
    ComScope scope;
    Link link;
    const auto path = WidePath(d->location);
    if (!link.Make() || !path || !com::Succeeded(link.file->Load(path->c_str(), com::STGM_READWRITE))) return false;
    char ignored[260];
    link.shell->GetPath(ignored, sizeof ignored, nullptr, 0);
    const AnsiArg icon(d->icon);
    if (!com::Succeeded(link.shell->SetIconLocation(icon.get(), d->iconID))) return false;
    // Only a saved icon counts.
    return com::Succeeded(link.file->Save(path->c_str(), 1)) && com::Succeeded(link.file->SaveCompleted(path->c_str()));
}

int32_t WindowHandle(HostObject window) {
    int32_t handle = 0;
    if (window && !bridge::REALGetPropValueInt(window, "Handle", &handle)) handle = 0;
    return handle;
}

bool ResolveShortCut(HostObject o, bool disableGUI, bool disableSearch) {
    ShortCutData* d = Data(o);
    if (!d) return false;
    Clear(d->target);
    Clear(d->icon);
    Clear(d->workingDirectory);
    Clear(d->description);
    d->iconID = 0;
    if (!d->location) return false;
    bridge::StringRef utf16(bridge::REALConvertString(d->location, rbsdk::kEncodingUTF16));
    if (!utf16) return false;
    const std::string_view units = bridge::StringBytes(utf16.get());
    std::u16string path(units.size() / 2, u'\0');
    for (size_t i = 0; i < path.size(); ++i)
        path[i] = static_cast<char16_t>(static_cast<unsigned char>(units[2 * i]) | static_cast<unsigned char>(units[2 * i + 1]) << 8);
    com::CoInitialize(nullptr);
    Link link;
    if (!link.Make() || !com::Succeeded(link.file->Load(path.c_str(), com::STGM_READ))) return false;
    const com::DWORD flags = com::SLR_ANY_MATCH | (disableGUI ? com::SLR_NO_UI : 0) | (disableSearch ? com::SLR_NOSEARCH : 0);
    if (!com::Succeeded(link.shell->Resolve(static_cast<com::HWND>(WindowHandle(d->parentWindow)), flags))) return false;
    char buffer[260];
    if (!com::Succeeded(link.shell->GetPath(buffer, sizeof buffer, nullptr, com::SLGP_SHORTPATH))) return false;
    Replace(d->target, buffer);
    if (com::Succeeded(link.shell->GetDescription(buffer, sizeof buffer))) Replace(d->description, buffer);
    if (com::Succeeded(link.shell->GetArguments(buffer, sizeof buffer))) Replace(d->arguments, buffer);
    if (com::Succeeded(link.shell->GetWorkingDirectory(buffer, sizeof buffer))) Replace(d->workingDirectory, buffer);
    int index = 0;
    if (com::Succeeded(link.shell->GetIconLocation(buffer, sizeof buffer, &index))) {
        Replace(d->icon, buffer);
        d->iconID = index;
    }
    return true;
}

void Destructor(HostObject o) {
    ShortCutData* d = Data(o);
    if (!d) return;
    for (HostString* s : {&d->target, &d->arguments, &d->location, &d->workingDirectory, &d->icon, &d->description}) Clear(*s);
    if (d->parentWindow) bridge::REALUnlockObject(d->parentWindow);
    d->parentWindow = nullptr;
}

#define FIELD(f) offsetof(ShortCutData, f)
constexpr uint32_t kFlags = 6;

PropertyDefinition gProperties[] = {
    Property("Target as String", Std(), Std(), FIELD(target), kFlags),
    Property("Arguments as String", Std(), Std(), FIELD(arguments), kFlags),
    Property("Location as String", Std(), Std(), FIELD(location), kFlags),
    Property("WorkingDirectory as String", Std(), Std(), FIELD(workingDirectory), kFlags),
    Property("Command as Integer", Std(), Std(), FIELD(command), kFlags),
    Property("Icon as String", Std(), Std(), FIELD(icon), kFlags),
    Property("IconID as Integer", Std(), Std(), FIELD(iconID), kFlags),
    Property("ParentWindow as Window", Std(), Std(), FIELD(parentWindow), 2),
    Property("Description as String", Std(), Std(), FIELD(description), kFlags),
};

#undef FIELD

MethodDefinition gMethods[] = {
    {Fn(&CreateShortCut), nullptr, "CreateShortCut as boolean", 4},
    {Fn(&AddShortCutIcon), nullptr, "AddShortCutIcon as boolean", 4},
    {Fn(&ResolveShortCut), nullptr, "ResolveShortCut(DisableGUI as boolean=false, DisableSearch as boolean=false) as boolean", 4},
};

ClassDefinition gShortCutClass = bridge::MakeClassDefinition({
    .name = "WindowsShortCutZPX",
    .dataSize = sizeof(ShortCutData),
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .flags = 4,
});

}  // namespace

void RegisterShortCutClass() { bridge::RegisterPluginClass(&gShortCutClass); }

}  // namespace windows
