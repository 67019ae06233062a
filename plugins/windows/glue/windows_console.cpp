// WindowsConsoleZPX: a console for a windowed host application. The first
// object opens it, every object holds one share, the last share given back
// frees it; control signals become events of the owner, answered on the
// host's thread while the control thread waits (at most 5 s, then "not
// handled").
#include <atomic>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "glue/console_state.h"
#include "platform/console/console.h"
#include "platform/loop/host_thread.h"

namespace windows {
namespace {

namespace con = platform::console;
using bridge::Fn;
using bridge::Property;
using bridge::Std;

constexpr int kHopTimeoutMs = 5000;

struct ConsoleData {
    bool gotConsole;
};

enum Switch : intptr_t { kWaitForReturn, kEchoInput, kAutoScroll, kProcessInput, kProcessOutput, kSwitches };

// One console state for the library. Host-thread data except `owner`, which
// the control thread reads.
struct Library {
    int shares = 0;
    std::set<HostObject> holders;  // objects that still hold their share
    con::HANDLE input = 0, output = 0, error = 0;
    bool handlerInstalled = false;
    std::atomic<HostObject> owner{nullptr};
    bool switches[kSwitches] = {true, true, true, true, true};
};

Library& Lib() {
    static auto& lib = *new Library();
    return lib;
}

extern ClassDefinition gConsoleClass;

EventDefinition gEvents[] = {
    {"ConsoleOpened", 0},          {"ConsoleClosed", 0},       {"ControlC as Boolean", 0},
    {"ControlBreak as Boolean", 0}, {"UserClose as Boolean", 0}, {"Logoff as Boolean", 0},
    {"Shutdown as Boolean", 0},
};
enum Event { kOpened, kClosed, kControlC, kControlBreak, kUserClose, kLogoff, kShutdown };

ConsoleData* Data(HostObject o) { return bridge::InstanceData<ConsoleData>(gConsoleClass, o); }

using PlainEvent = void (*)(HostObject);
using AnsweredEvent = bool (*)(HostObject);

// The control handler: runs on the control thread, the event on the host's.
con::BOOL OnControl(con::DWORD type) {
    int event;
    switch (type) {
        case con::CTRL_C_EVENT: event = kControlC; break;
        case con::CTRL_BREAK_EVENT: event = kControlBreak; break;
        case con::CTRL_CLOSE_EVENT: event = kUserClose; break;
        case con::CTRL_LOGOFF_EVENT: event = kLogoff; break;
        case con::CTRL_SHUTDOWN_EVENT: event = kShutdown; break;
        default: return 0;
    }
    if (!Lib().owner.load()) return 0;
    bool handled = false;
    platform::loop::RunOnHostThread(
        [&] {
            HostObject o = Lib().owner.load();
            auto fn = o ? reinterpret_cast<AnsweredEvent>(bridge::GetEventInstance(o, &gEvents[event])) : nullptr;
            if (fn) {
                bridge::REALLockObject(o);
                handled = fn(o);
                bridge::REALUnlockObject(o);
            }
            // Close, logoff and shutdown end the process whatever the answer:
            // host code must not go on running meanwhile.
            if (event == kUserClose || event == kLogoff || event == kShutdown)
                con::EndProcessForControlEvent(type);
        },
        kHopTimeoutMs);
    return handled ? 1 : 0;
}

void Constructor(HostObject o) {
    Library& lib = Lib();
    ConsoleData* d = Data(o);
    if (lib.shares == 0 && con::AllocConsole()) {
        if (auto fn = reinterpret_cast<PlainEvent>(bridge::GetEventInstance(o, &gEvents[kOpened]))) {
            bridge::REALLockObject(o);
            fn(o);
            bridge::REALUnlockObject(o);
        }
        if (d) d->gotConsole = true;
        lib.input = con::GetStdHandle(con::STD_INPUT_HANDLE);
        lib.output = con::GetStdHandle(con::STD_OUTPUT_HANDLE);
        lib.error = con::GetStdHandle(con::STD_ERROR_HANDLE);
        if (con::SetConsoleCtrlHandler(&OnControl, 1)) {
            lib.handlerInstalled = true;
            lib.owner = o;
        }
    }
    ++lib.shares;
    lib.holders.insert(o);
}

void GiveBack(HostObject o) {
    Library& lib = Lib();
    if (lib.holders.erase(o) == 0) return;
    --lib.shares;
    if (lib.owner.load() == o) lib.owner = nullptr;
    if (lib.shares != 0) return;
    if (auto fn = reinterpret_cast<PlainEvent>(bridge::GetEventInstance(o, &gEvents[kClosed]))) fn(o);
    if (lib.handlerInstalled) {
        con::SetConsoleCtrlHandler(nullptr, 0);
        lib.handlerInstalled = false;
        lib.owner = nullptr;
    }
    con::FreeConsole();
    lib.input = lib.output = lib.error = 0;
}

void Close(HostObject o) { GiveBack(o); }
void Destructor(HostObject o) { GiveBack(o); }

// Text the console hands back, tagged with its input code page.
uint32_t EncodingOfCodePage(con::UINT codePage) {
    switch (codePage) {
        case 65001: return rbsdk::kEncodingUTF8;
        case 1252: return rbsdk::kEncodingWindowsLatin1;
        case 20127: return rbsdk::kEncodingASCII;
        default: return rbsdk::kEncodingRawBytes;
    }
}

HostString TitleGet(HostObject, intptr_t) {
    char title[256] = {};
    if (con::GetConsoleTitleA(title, sizeof title) == 0) return nullptr;
    return bridge::BuildHostString(std::string_view(title), rbsdk::kEncodingUTF8);
}

void TitleSet(HostObject, intptr_t, HostString value) {
    con::SetConsoleTitleA(std::string(bridge::StringBytes(value)).c_str());
}

int32_t ParamGet(HostObject, intptr_t param) { return static_cast<int32_t>(param); }
void Ignore(HostObject, intptr_t, int32_t) {}
void IgnoreBool(HostObject, intptr_t, bool) {}
bool FalseGet(HostObject, intptr_t) { return false; }

bool SwitchGet(HostObject, intptr_t which) { return which >= 0 && which < kSwitches && Lib().switches[which]; }

void SwitchSet(HostObject, intptr_t which, bool value) {
    if (which < 0 || which >= kSwitches) return;
    Library& lib = Lib();
    lib.switches[which] = value;
    const bool* s = lib.switches;
    if (which == kAutoScroll || which == kProcessOutput) {
        con::SetConsoleMode(lib.output, (s[kProcessOutput] ? con::ENABLE_PROCESSED_OUTPUT : 0) |
                                            (s[kAutoScroll] ? con::ENABLE_WRAP_AT_EOL_OUTPUT : 0));
    } else {
        con::SetConsoleMode(lib.input, (s[kProcessInput] ? con::ENABLE_PROCESSED_INPUT : 0) |
                                           (s[kWaitForReturn] ? con::ENABLE_LINE_INPUT : 0) |
                                           (s[kEchoInput] ? con::ENABLE_ECHO_INPUT : 0));
    }
}

int32_t InputCodepageGet(HostObject, intptr_t) { return static_cast<int32_t>(con::GetConsoleCP()); }
void InputCodepageSet(HostObject, intptr_t, int32_t cp) { con::SetConsoleCP(static_cast<con::UINT>(cp)); }
int32_t OutputCodepageGet(HostObject, intptr_t) { return static_cast<int32_t>(con::GetConsoleOutputCP()); }
void OutputCodepageSet(HostObject, intptr_t, int32_t cp) { con::SetConsoleOutputCP(static_cast<con::UINT>(cp)); }

HostString ReadConsole(HostObject, int32_t maxcount) {
    if (maxcount <= 0) return nullptr;
    std::vector<char> buffer(static_cast<size_t>(maxcount) + 10, 0);
    con::DWORD read = 0;
    if (!con::ReadConsoleA(Lib().input, buffer.data(), static_cast<con::DWORD>(maxcount), &read, nullptr) ||
        read == 0)
        return nullptr;
    return bridge::BuildHostString(buffer.data(), static_cast<int32_t>(read), EncodingOfCodePage(con::GetConsoleCP()));
}

bool WriteConsole(HostObject, HostString message) {
    if (!message) return false;
    const std::string_view bytes = bridge::StringBytes(message);
    con::DWORD written = 0;
    return con::WriteConsoleA(Lib().output, bytes.data(), static_cast<con::DWORD>(bytes.size()), &written, nullptr);
}

HostObject State(HostObject) {
    con::CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!con::GetConsoleScreenBufferInfo(Lib().output, &info)) return nullptr;
    HostObject state = bridge::PluginNewInstance("ConsoleStateZPX");
    ConsoleStateData* s = ConsoleStateOf(state);
    if (!s) return state;
    // Window sizes count both edges of the inclusive rectangle.
    *s = {info.dwSize.X, info.dwSize.Y, info.dwCursorPosition.X, info.dwCursorPosition.Y,
          info.wAttributes & 0xF, (info.wAttributes >> 4) & 0xF, info.srWindow.Left, info.srWindow.Top,
          info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1,
          info.dwMaximumWindowSize.X, info.dwMaximumWindowSize.Y};
    return state;
}

void FlushConsole(HostObject) { con::FlushConsoleInputBuffer(Lib().input); }

void SetCursorPosition(HostObject, int32_t x, int32_t y) {
    con::SetConsoleCursorPosition(Lib().output, {static_cast<con::SHORT>(x), static_cast<con::SHORT>(y)});
}

void SetWindowPosition(HostObject, bool absolute, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const con::SMALL_RECT r{static_cast<con::SHORT>(left), static_cast<con::SHORT>(top),
                            static_cast<con::SHORT>(right), static_cast<con::SHORT>(bottom)};
    con::SetConsoleWindowInfo(Lib().output, absolute ? 1 : 0, &r);
}

constexpr uint32_t kPropertyFlags = 6;
constexpr uint32_t kMethodFlags = 4;

PropertyDefinition gProperties[] = {
    Property("Title as String", Fn(&TitleGet), Fn(&TitleSet), 0, kPropertyFlags),
    Property("GotConsole as Boolean", Std(), nullptr, offsetof(ConsoleData, gotConsole), kPropertyFlags),
    Property("Black as Integer", Fn(&ParamGet), nullptr, 0, kPropertyFlags),
    Property("Blue as Integer", Fn(&ParamGet), nullptr, 1, kPropertyFlags),
    Property("Green as Integer", Fn(&ParamGet), nullptr, 2, kPropertyFlags),
    Property("Red as Integer", Fn(&ParamGet), nullptr, 4, kPropertyFlags),
    Property("Highlight as Integer", Fn(&ParamGet), nullptr, 8, kPropertyFlags),
    Property("TextColor as Integer", Fn(&ParamGet), Fn(&Ignore), 15, kPropertyFlags),
    Property("BackColor as Integer", Fn(&ParamGet), Fn(&Ignore), 0, kPropertyFlags),
    Property("WaitForReturn as Boolean", Fn(&SwitchGet), Fn(&SwitchSet), kWaitForReturn, kPropertyFlags),
    Property("EchoInput as Boolean", Fn(&SwitchGet), Fn(&SwitchSet), kEchoInput, kPropertyFlags),
    Property("AutoScrollAtEOL as Boolean", Fn(&SwitchGet), Fn(&SwitchSet), kAutoScroll, kPropertyFlags),
    Property("ProcessInput as Boolean", Fn(&SwitchGet), Fn(&SwitchSet), kProcessInput, kPropertyFlags),
    Property("ProcessOutput as Boolean", Fn(&SwitchGet), Fn(&SwitchSet), kProcessOutput, kPropertyFlags),
    Property("CursorSize as Integer", Fn(&ParamGet), Fn(&Ignore), 0, kPropertyFlags),
    Property("CursorVisible as Boolean", Fn(&FalseGet), Fn(&IgnoreBool), 0, kPropertyFlags),
    Property("InputCodepage as Integer", Fn(&InputCodepageGet), Fn(&InputCodepageSet), 0, kPropertyFlags),
    Property("OutputCodepage as Integer", Fn(&OutputCodepageGet), Fn(&OutputCodepageSet), 0, kPropertyFlags),
};

MethodDefinition gMethods[] = {
    {Fn(&ReadConsole), nullptr, "ReadConsole(maxcount as integer) as string", kMethodFlags},
    {Fn(&WriteConsole), nullptr, "WriteConsole(message as string) as boolean", kMethodFlags},
    {Fn(&State), nullptr, "State as ConsoleStateZPX", kMethodFlags},
    {Fn(&FlushConsole), nullptr, "FlushConsole", kMethodFlags},
    {Fn(&Close), nullptr, "Close", kMethodFlags},
    {Fn(&SetCursorPosition), nullptr, "SetCursorPosition(x as integer,y as integer)", kMethodFlags},
    {Fn(&SetWindowPosition), nullptr,
     "SetWindowPosition(absolute as boolean, left as integer,top as integer, right as integer, bottom as integer)",
     kMethodFlags},
};

ClassDefinition gConsoleClass = bridge::MakeClassDefinition({
    .name = "WindowsConsoleZPX",
    .dataSize = sizeof(ConsoleData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .events = gEvents,
    .flags = 4,
});

}  // namespace

void RegisterConsoleClass() { bridge::RegisterPluginClass(&gConsoleClass); }

}  // namespace windows
