// WindowsInternetShortcutZPX: writes Internet shortcut files and sets their
// icons through the Internet shortcut object.
#include <cstddef>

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

struct InternetShortcutData {
    HostString location;
    HostString url;
    HostString workingDirectory;
    int32_t command;
    HostString icon;
    int32_t iconID;
};

extern ClassDefinition gInternetShortcutClass;

InternetShortcutData* Data(HostObject o) { return bridge::InstanceData<InternetShortcutData>(gInternetShortcutClass, o); }

// An Internet shortcut with its IPersistFile and IShellLinkA.
struct Shortcut {
    ComRef<com::IUniformResourceLocatorA> url;
    ComRef<com::IPersistFile> file;
    ComRef<com::IShellLinkA> shell;
    bool Make() {
        return com::Succeeded(com::CoCreateInstance(com::CLSID_InternetShortcut, nullptr, com::CLSCTX_INPROC_SERVER,
                                                    com::IID_IUniformResourceLocatorA, url.out())) &&
               com::Succeeded(url->QueryInterface(com::IID_IPersistFile, file.out())) &&
               com::Succeeded(url->QueryInterface(com::IID_IShellLinkA, shell.out()));
    }
};

bool CreateInternetShortCut(HostObject o) {
    InternetShortcutData* d = Data(o);
    if (!d) return false;
    ComScope scope;
    Shortcut s;
    if (!s.Make()) return false;
    const auto path = WidePath(d->location);
    const AnsiArg url(d->url), workingDirectory(d->workingDirectory);
    return com::Succeeded(s.url->SetURL(url.get(), 0)) &&
           com::Succeeded(s.shell->SetWorkingDirectory(workingDirectory.get())) &&
           com::Succeeded(s.shell->SetShowCmd(d->command)) && path && com::Succeeded(s.file->Save(path->c_str(), 0)) &&
           com::Succeeded(s.file->SaveCompleted(path->c_str()));
}

bool AddInternetShortCutIcon(HostObject o) {
    InternetShortcutData* d = Data(o);
    if (!d) return false;
    ComScope scope;
    Shortcut s;
    const auto path = WidePath(d->location);
    if (!s.Make() || !path || !com::Succeeded(s.file->Load(path->c_str(), com::STGM_READ))) return false;
    char ignored[260];
    s.shell->GetPath(ignored, sizeof ignored, nullptr, 0);
    const AnsiArg icon(d->icon);
    if (!com::Succeeded(s.shell->SetIconLocation(icon.get(), d->iconID))) return false;
    // Only a saved icon counts.
    return com::Succeeded(s.file->Save(path->c_str(), 1)) && com::Succeeded(s.file->SaveCompleted(path->c_str()));
}

void Close(HostObject o) {
    InternetShortcutData* d = Data(o);
    if (!d) return;
    for (HostString* s : {&d->location, &d->url, &d->workingDirectory, &d->icon}) {
        if (*s) bridge::REALUnlockString(*s);
        *s = nullptr;
    }
}

#define FIELD(f) offsetof(InternetShortcutData, f)

PropertyDefinition gProperties[] = {
    Property("Location as String", Std(), Std(), FIELD(location)),
    Property("URL as String", Std(), Std(), FIELD(url)),
    Property("WorkingDirectory as String", Std(), Std(), FIELD(workingDirectory)),
    Property("Command as Integer", Std(), Std(), FIELD(command)),
    Property("Icon as String", Std(), Std(), FIELD(icon)),
    Property("IconID as Integer", Std(), Std(), FIELD(iconID)),
};

#undef FIELD

MethodDefinition gMethods[] = {
    {Fn(&CreateInternetShortCut), nullptr, "CreateInternetShortCut as boolean", 0},
    {Fn(&AddInternetShortCutIcon), nullptr, "AddInternetShortCutIcon as boolean", 0},
    {Fn(&Close), nullptr, "Close", 0},
};

ClassDefinition gInternetShortcutClass = bridge::MakeClassDefinition({
    .name = "WindowsInternetShortcutZPX",
    .dataSize = sizeof(InternetShortcutData),
    .destructor = &Close,
    .properties = gProperties,
    .methods = gMethods,
    .flags = 0,
});

}  // namespace

void RegisterInternetShortcutClass() { bridge::RegisterPluginClass(&gInternetShortcutClass); }

}  // namespace windows
