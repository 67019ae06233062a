// ConsoleStateZPX: twelve integers with standard accessors, nothing else.
#include "glue/console_state.h"

#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/registration.h"
#include "glue/classes.h"

namespace windows {
namespace {

using bridge::Property;
using bridge::Std;

constexpr uint32_t kPropertyFlags = 6;

#define RB_STATE_FIELD(name, field) \
    Property(name " as Integer", Std(), Std(), offsetof(ConsoleStateData, field), kPropertyFlags)

PropertyDefinition gProperties[] = {
    RB_STATE_FIELD("Width", width),
    RB_STATE_FIELD("Height", height),
    RB_STATE_FIELD("CursorX", cursorX),
    RB_STATE_FIELD("CursorY", cursorY),
    RB_STATE_FIELD("TextColor", textColor),
    RB_STATE_FIELD("BackColor", backColor),
    RB_STATE_FIELD("WindowLeft", windowLeft),
    RB_STATE_FIELD("WindowTop", windowTop),
    RB_STATE_FIELD("WindowWidth", windowWidth),
    RB_STATE_FIELD("WindowHeight", windowHeight),
    RB_STATE_FIELD("MaxWidth", maxWidth),
    RB_STATE_FIELD("MaxHeight", maxHeight),
};

#undef RB_STATE_FIELD

ClassDefinition gStateClass = bridge::MakeClassDefinition({
    .name = "ConsoleStateZPX",
    .dataSize = sizeof(ConsoleStateData),
    .properties = gProperties,
    .flags = 4,
});

}  // namespace

ConsoleStateData* ConsoleStateOf(HostObject o) { return bridge::InstanceData<ConsoleStateData>(gStateClass, o); }

void RegisterConsoleStateClass() { bridge::RegisterPluginClass(&gStateClass); }

}  // namespace windows
