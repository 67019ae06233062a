// The software mixer model: devices, lines and controls, under one lock.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::audio::detail {

struct Control {
    DWORD id;
    DWORD type;               // volume or mute
    std::vector<DWORD> values;  // one per channel
};

struct Line {
    DWORD destination, source;  // source is meaningless for a destination
    bool isSource;
    DWORD lineId;
    DWORD componentType;
    DWORD channels;
    std::string shortName, name;
    std::vector<Control> controls;
};

struct Device {
    std::string name;
    std::vector<Line> destinations;
    std::vector<std::vector<Line>> sources;  // per destination
};

struct Model {
    std::mutex lock;
    std::vector<Device> devices;
};

Model& TheModel();  // built with the default device on first use

// Lookups within a device; null when absent.
Line* LineById(Device& d, DWORD lineId);
Line* LineByComponentType(Device& d, DWORD type);  // destination 0, its sources, destination 1 ...
Control* ControlById(Device& d, DWORD controlId, Line** owner);

}  // namespace platform::audio::detail
