// The tray icon's work without a host: the shell entries and version, the
// notification records built from the object's fields, the events that the
// shell's notifications stand for, and icons built from picture pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/gdi/icon.h"
#include "platform/shell/notify_icon.h"

namespace windows {

using ShellLookup = std::function<void*(const char* library, const char* entry)>;

struct ShellEntries {
    int32_t (*notifyW)(uint32_t, const platform::shell::NOTIFYICONDATAW*) = nullptr;
    int32_t (*notifyA)(uint32_t, const platform::shell::NOTIFYICONDATAA*) = nullptr;
    int32_t (*dllGetVersion)(platform::shell::DLLVERSIONINFO*) = nullptr;
    uint32_t (*extractIconW)(uint32_t, const char16_t*, int32_t) = nullptr;
    uint32_t (*extractIconA)(uint32_t, const char*, int32_t) = nullptr;
};

// From "SHELL32"; each may be missing.
ShellEntries LoadShellEntries(const ShellLookup& lookup);
// The major version DllGetVersion reports for a 20-byte record; 0 without it.
uint32_t ShellMajorVersion(const ShellEntries& entries);

constexpr uint32_t kTrayCallbackMessage = 0x5354;

// What a notification carries. Texts are given in the entry's form (UTF-16
// for the wide entry, Windows Latin 1 bytes for the other); nullopt: nil or
// not convertible.
struct TrayFields {
    uint32_t window = 0;
    int32_t id = 0;
    uint32_t icon = 0;
    int32_t timeout = 0;
    int32_t balloonMode = 0;
    std::optional<std::u16string> tipW, textW, titleW;
    std::optional<std::string> tipA, textA, titleA;
};

// Which entry a notification goes to: the wide one when found.
bool UsesWideEntry(const ShellEntries& entries);

// Add, Modify, Remove, SetFocus: the record, the call and, after an Add on
// shells of version 5 or more, the version-3 request whose success is
// stored in *usingNewEvents. The icon copy given to the shell is destroyed
// after the call.
bool TrayNotify(const ShellEntries& entries, uint32_t action, const TrayFields& fields, uint32_t shellMajor,
                bool* usingNewEvents);

// The event a notification raises, as an index into the class's event list
// (MouseMove ... ContextMenu), or -1. With new events the low word of lParam
// is the code; without, the whole lParam, mouse messages only.
int TrayEventIndex(bool usingNewEvents, int64_t lParam);
constexpr int kTrayEventCount = 18;

// GetMessagePos's two halves, each sign-extended.
void SplitMessagePos(uint32_t pos, int32_t* x, int32_t* y);

// Pixels of an opened picture: 32 bits each, rows top-down through row().
struct PixelView {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* bits = nullptr;
    bool bottomUp = false;
    uint32_t bitmap = 0;  // the DIB section holding them
    const uint32_t* row(int32_t y) const {
        const int32_t stored = bottomUp ? height - 1 - y : y;
        return reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(stored) * stride);
    }
};

// An icon from a colour picture and a mask picture of the same size: colour
// from the first, alpha from the mask's red channel, the AND mask from the
// colour picture's white pixels. 0 when sizes differ or anything fails.
uint32_t IconFromPixels(const PixelView& icon, const PixelView& mask);

// The icon ExtractIconW (then ExtractIconA) gives for the path; handles of
// 1000 and less are failures (0).
uint32_t IconFromFile(const ShellEntries& entries, const std::u16string* pathW, const std::string* pathA,
                      int32_t index);

}  // namespace windows
