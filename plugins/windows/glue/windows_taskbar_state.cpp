// WindowsTaskbarStateZPX: where the taskbar is and how it behaves, read once
// when the object is made.
#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "platform/desktop/desktop.h"

namespace windows {
namespace {

namespace desktop = platform::desktop;
using bridge::Property;
using bridge::Std;

struct TaskbarData {
    int32_t left, top, height, width;
    bool alwaysOnTop;
    int32_t bottom;
    bool autoHide;
    int32_t right;
};

extern ClassDefinition gTaskbarClass;

void Constructor(HostObject o) {
    auto* d = bridge::InstanceData<TaskbarData>(gTaskbarClass, o);
    if (!d) return;
    desktop::APPBARDATA abd{};
    abd.cbSize = sizeof abd;
    if (desktop::SHAppBarMessage(desktop::ABM_GETTASKBARPOS, &abd)) {
        d->left = abd.rc.left;
        d->top = abd.rc.top;
        d->right = abd.rc.right;
        d->bottom = abd.rc.bottom;
        d->height = abd.rc.bottom - abd.rc.top;
        d->width = abd.rc.right - abd.rc.left;
    }
    const uint64_t state = desktop::SHAppBarMessage(desktop::ABM_GETSTATE, &abd);
    d->autoHide = (state & desktop::ABS_AUTOHIDE) != 0;
    d->alwaysOnTop = (state & desktop::ABS_ALWAYSONTOP) != 0;
}

constexpr uint32_t kFlags = 6;

PropertyDefinition gProperties[] = {
    Property("Left as Integer", Std(), Std(), offsetof(TaskbarData, left), kFlags),
    Property("Top as Integer", Std(), Std(), offsetof(TaskbarData, top), kFlags),
    Property("Height as Integer", Std(), Std(), offsetof(TaskbarData, height), kFlags),
    Property("Width as Integer", Std(), Std(), offsetof(TaskbarData, width), kFlags),
    Property("AlwaysOnTop as Boolean", Std(), Std(), offsetof(TaskbarData, alwaysOnTop), kFlags),
    Property("Bottom as Integer", Std(), Std(), offsetof(TaskbarData, bottom), kFlags),
    Property("AutoHide as Boolean", Std(), Std(), offsetof(TaskbarData, autoHide), kFlags),
    Property("Right as Integer", Std(), Std(), offsetof(TaskbarData, right), kFlags),
};

ClassDefinition gTaskbarClass = bridge::MakeClassDefinition({
    .name = "WindowsTaskbarStateZPX",
    .dataSize = sizeof(TaskbarData),
    .constructor = &Constructor,
    .properties = gProperties,
    .flags = 4,
});

}  // namespace

void RegisterTaskbarStateClass() { bridge::RegisterPluginClass(&gTaskbarClass); }

}  // namespace windows
