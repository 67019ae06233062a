// WindowsSystemTrayZPX: notification-area icons, their balloons, and the
// shell's notifications turned into events through the window taken over by
// InstallEvent. One installation for the library: a second object's
// InstallEvent is refused, so the library's procedure never chains to itself.
#include <cstddef>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "glue/picture_access.h"
#include "glue/shell.h"
#include "platform/desktop/desktop.h"

namespace windows {
namespace {

namespace desktop = platform::desktop;
namespace sh = platform::shell;
using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct TrayData {
    HostString tooltip;
    int32_t id;
    int32_t balloonMode;
    uint32_t iconHandle;
    int32_t balloonTimeout;
    HostString balloonText;
    bool usingNewEvents;
    HostString balloonTitle;
};

// Host thread only.
struct Installation {
    HostObject owner = nullptr;
    desktop::HWND window = 0;
    desktop::ProcHandle previous = 0;
};

Installation& Installed() {
    static Installation i;
    return i;
}

extern ClassDefinition gTrayClass;

EventDefinition gEvents[] = {
    {"MouseMove(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseLeftButtonDown(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseLeftButtonUp(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseLeftButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseRightButtonDown(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseRightButtonUp(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseRightButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseMiddleButtonDown(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseMiddleButtonUp(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"MouseMiddleButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"PopupOpen(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"Selected(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"KeySelected(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"BalloonShow(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"BalloonHide(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"BalloonTimeout(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"BalloonUserClick(id as integer, MouseX as integer, MouseY as integer)", 0},
    {"ContextMenu(id as integer, MouseX as integer, MouseY as integer)", 0},
};
static_assert(sizeof gEvents / sizeof gEvents[0] == kTrayEventCount);

TrayData* Data(HostObject o) { return bridge::InstanceData<TrayData>(gTrayClass, o); }

using TrayEvent = void (*)(HostObject, int32_t, int32_t, int32_t);

desktop::LRESULT TrayProcedure(desktop::HWND hwnd, desktop::UINT msg, desktop::WPARAM wParam, desktop::LPARAM lParam) {
    Installation& in = Installed();
    // Read first: the event may end the installation.
    const desktop::ProcHandle previous = in.window == hwnd ? in.previous : 0;
    if (msg == kTrayCallbackMessage && in.owner) {
        HostObject owner = in.owner;
        TrayData* d = Data(owner);
        const bool news = d && d->usingNewEvents;
        const int index = TrayEventIndex(news, lParam);
        if (index >= 0) {
            int32_t x = 0, y = 0;
            if (news) SplitMessagePos(desktop::GetMessagePos(), &x, &y);
            if (auto fn = reinterpret_cast<TrayEvent>(bridge::GetEventInstance(owner, &gEvents[index]))) {
                bridge::REALLockObject(owner);
                fn(owner, static_cast<int32_t>(wParam), x, y);
                bridge::REALUnlockObject(owner);
            }
        }
    }
    return previous ? desktop::CallWindowProcA(previous, hwnd, msg, wParam, lParam) : 0;
}

template <class Out>
std::optional<Out> Converted(HostString s, uint32_t code) {
    if (!s) return std::nullopt;
    bridge::StringRef c(bridge::REALConvertString(s, code));
    if (!c.get()) return std::nullopt;
    const std::string_view bytes = bridge::StringBytes(c.get());
    if constexpr (std::is_same_v<Out, std::u16string>)
        return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    else
        return std::string(bytes);
}

bool Notify(HostObject o, uint32_t action) {
    TrayData* d = Data(o);
    if (!d) return false;
    TrayFields f;
    f.window = Installed().window;
    f.id = d->id;
    f.icon = d->iconHandle;
    f.timeout = d->balloonTimeout;
    f.balloonMode = d->balloonMode;
    if (action != sh::NIM_DELETE) {
        if (UsesWideEntry(Shell())) {
            f.tipW = Converted<std::u16string>(d->tooltip, rbsdk::kEncodingUTF16);
            f.textW = Converted<std::u16string>(d->balloonText, rbsdk::kEncodingUTF16);
            f.titleW = Converted<std::u16string>(d->balloonTitle, rbsdk::kEncodingUTF16);
        } else {
            f.tipA = Converted<std::string>(d->tooltip, rbsdk::kEncodingWindowsLatin1);
            f.textA = Converted<std::string>(d->balloonText, rbsdk::kEncodingWindowsLatin1);
            f.titleA = Converted<std::string>(d->balloonTitle, rbsdk::kEncodingWindowsLatin1);
        }
    }
    bool news = d->usingNewEvents;
    const bool ok = TrayNotify(Shell(), action, f, ShellVersion(), &news);
    d->usingNewEvents = news;
    return ok;
}

bool Add(HostObject o) { return Notify(o, sh::NIM_ADD); }
bool Modify(HostObject o) { return Notify(o, sh::NIM_MODIFY); }
bool Remove(HostObject o) { return Notify(o, sh::NIM_DELETE); }
bool SetFocus(HostObject o) { return Notify(o, sh::NIM_SETFOCUS); }

void ReplaceIcon(TrayData* d, uint32_t icon) {
    if (d->iconHandle) platform::gdi::DestroyIcon(d->iconHandle);
    d->iconHandle = icon;
}

bool SetIconPicture(HostObject o, HostPicture icon, HostPicture mask) {
    TrayData* d = Data(o);
    if (!d) return false;
    ReplaceIcon(d, 0);
    d->iconHandle = IconFromPictures(icon, mask);
    return d->iconHandle != 0;
}

bool SetIconFile(HostObject o, HostFolderItem file, int32_t index) {
    TrayData* d = Data(o);
    if (!d) return false;
    const uint32_t icon = IconFromFolderItem(file, index);
    ReplaceIcon(d, icon);
    return icon != 0;
}

void RemoveEvent(HostObject o) {
    Installation& in = Installed();
    if (in.owner != o) return;
    if (in.previous) desktop::SetWindowLongA(in.window, desktop::GWL_WNDPROC, static_cast<int32_t>(in.previous));
    in = Installation{};
}

bool InstallEvent(HostObject o, HostObject window) {
    RemoveEvent(o);
    Installation& in = Installed();
    if (in.owner) return false;  // another object holds the installation
    int32_t handle = 0;
    if (!window || !bridge::REALGetPropValueInt(window, "Handle", &handle) || handle == 0) return false;
    const auto hwnd = static_cast<desktop::HWND>(handle);
    const auto previous = static_cast<desktop::ProcHandle>(desktop::GetWindowLongA(hwnd, desktop::GWL_WNDPROC));
    if (previous == 0) return false;
    in = Installation{o, hwnd, previous};
    desktop::SetWindowLongA(hwnd, desktop::GWL_WNDPROC,
                            static_cast<int32_t>(desktop::RegisterWindowProcedure(&TrayProcedure)));
    return true;
}

bool Available() { return Shell().notifyW && Shell().notifyA; }

void Constructor(HostObject) {}

void Destructor(HostObject o) {
    RemoveEvent(o);
    TrayData* d = Data(o);
    if (!d) return;
    ReplaceIcon(d, 0);
    for (HostString* s : {&d->tooltip, &d->balloonText, &d->balloonTitle})
        if (*s) {
            bridge::REALUnlockString(*s);
            *s = nullptr;
        }
}

constexpr uint32_t kPropertyFlags = 2;

PropertyDefinition gProperties[] = {
    Property("Tooltip as string", Std(), Std(), offsetof(TrayData, tooltip), kPropertyFlags),
    Property("ID as Integer", Std(), Std(), offsetof(TrayData, id), kPropertyFlags),
    Property("BalloonMode as integer", Std(), Std(), offsetof(TrayData, balloonMode), kPropertyFlags),
    Property("IconHandle as Integer", Std(), Std(), offsetof(TrayData, iconHandle), kPropertyFlags),
    Property("BalloonTimeout as integer", Std(), Std(), offsetof(TrayData, balloonTimeout), kPropertyFlags),
    Property("BalloonText as string", Std(), Std(), offsetof(TrayData, balloonText), kPropertyFlags),
    Property("UsingNewEvents as Boolean", Std(), nullptr, offsetof(TrayData, usingNewEvents), kPropertyFlags),
    Property("BalloonTitle as string", Std(), Std(), offsetof(TrayData, balloonTitle), kPropertyFlags),
};

MethodDefinition gMethods[] = {
    {Fn(&Add), nullptr, "Add as boolean", 0},
    {Fn(&Modify), nullptr, "Modify as boolean", 0},
    {Fn(&Remove), nullptr, "Remove as boolean", 0},
    {Fn(&SetFocus), nullptr, "SetFocus as boolean", 0},
    {Fn(&SetIconPicture), nullptr, "SetIconPicture(Icon as picture, Mask as picture) as boolean", 0},
    {Fn(&SetIconFile), nullptr, "SetIconFile(IconFile as Folderitem, IconID as integer) as boolean", 0},
    {Fn(&InstallEvent), nullptr, "InstallEvent(w as window) as boolean", 0},
    {Fn(&RemoveEvent), nullptr, "RemoveEvent", 0},
};

MethodDefinition gShared[] = {
    {Fn(&Available), nullptr, "Available as boolean", 0},
};

ClassDefinition gTrayClass = bridge::MakeClassDefinition({
    .name = "WindowsSystemTrayZPX",
    .dataSize = sizeof(TrayData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
    .sharedMethods = gShared,
});

ShellEntries gShell;
uint32_t gShellVersion = 0;

}  // namespace

void LoadShell() {
    gShell = LoadShellEntries(&bridge::LoadSystemEntry);
    gShellVersion = ShellMajorVersion(gShell);
}
const ShellEntries& Shell() { return gShell; }
uint32_t ShellVersion() { return gShellVersion; }

void RegisterSystemTrayClass() { bridge::RegisterPluginClass(&gTrayClass); }

}  // namespace windows
