// The tray tests' window procedure: it keeps every notification the shell
// sends to the icon's callback message, with the message position.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/desktop/desktop.h"

namespace shelltest {

constexpr uint32_t kCallback = 0x5354;

struct Note {
    uint64_t w;
    int64_t l;
    uint32_t pos;
};
inline std::vector<Note> gNotes;

inline platform::desktop::LRESULT Catch(platform::desktop::HWND h, platform::desktop::UINT m,
                                        platform::desktop::WPARAM w, platform::desktop::LPARAM l) {
    if (m == kCallback) gNotes.push_back({w, l, platform::desktop::GetMessagePos()});
    return platform::desktop::DefWindowProcA(h, m, w, l);
}

}  // namespace shelltest
