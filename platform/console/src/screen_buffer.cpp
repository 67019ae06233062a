// The screen buffer: writing, the cursor and window model beside the
// terminal, and the buffer information.
#include <algorithm>
#include <string>

#include "console_internal.h"
#include "platform/files/files.h"

namespace platform::console {
namespace {

struct Geometry {
    SHORT columns;
    SHORT rows;
};

Geometry SizeOf(const Session& s) {
    uint16_t columns, rows;
    s.pty.size(&columns, &rows);
    return {static_cast<SHORT>(std::min<uint16_t>(columns, 0x7FFF)),
            static_cast<SHORT>(std::min<uint16_t>(rows, kBufferRows))};
}

SMALL_RECT WindowOf(const Session& s, Geometry g) {
    if (s.screen.windowSet) return s.screen.window;
    return {0, s.screen.top, static_cast<SHORT>(g.columns - 1), static_cast<SHORT>(s.screen.top + g.rows - 1)};
}

COORD MaximumWindow(Geometry g) { return {g.columns, std::max(g.rows, kMaxWindowRows)}; }

// The window follows a cursor that leaves it (unless host code placed it).
void FollowCursor(Session& s, Geometry g) {
    ScreenModel& m = s.screen;
    if (m.cursor.Y >= m.top + g.rows) m.top = static_cast<SHORT>(m.cursor.Y - g.rows + 1);
    if (m.cursor.Y < m.top) m.top = m.cursor.Y;
}

bool Fail(DWORD error) {
    files::SetLastError(error);
    return false;
}

}  // namespace

void AdvanceCursor(Session& s, std::string_view utf8) {
    const Geometry g = SizeOf(s);
    const bool processed = s.outputMode & ENABLE_PROCESSED_OUTPUT;
    const bool wrap = s.outputMode & ENABLE_WRAP_AT_EOL_OUTPUT;
    COORD& c = s.screen.cursor;
    auto newLine = [&] {
        c.X = 0;
        if (c.Y < kBufferRows - 1) ++c.Y;  // at the bottom the buffer scrolls
    };
    for (const char ch : utf8) {
        const auto u = static_cast<unsigned char>(ch);
        if ((u & 0xC0) == 0x80) continue;  // inside a character
        if (processed && u < 0x20) {
            if (u == '\n') newLine();
            else if (u == '\r') c.X = 0;
            else if (u == '\b' && c.X > 0) --c.X;
            else if (u == '\t') c.X = static_cast<SHORT>(std::min<int>((c.X / 8 + 1) * 8, g.columns - 1));
            continue;
        }
        if (c.X < g.columns - 1) ++c.X;
        else if (wrap) newLine();
    }
    FollowCursor(s, g);
}

BOOL WriteConsoleA(HANDLE output, const void* buffer, DWORD count, DWORD* written, void*) {
    std::lock_guard<std::mutex> guard(SessionLock());
    Session* s = CurrentSession();
    if (written) *written = 0;
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsOutputHandle(*s, output)) return 0;
    if (!buffer && count > 0) return Fail(files::ERROR_INVALID_PARAMETER);
    const std::string text = Recode(std::string_view(static_cast<const char*>(buffer), count), s->outputCodePage, 65001);
    WriteToTerminal(*s, text);
    AdvanceCursor(*s, text);
    if (written) *written = count;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info) {
    std::lock_guard<std::mutex> guard(SessionLock());
    const Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsOutputHandle(*s, output)) return 0;
    if (!info) return Fail(files::ERROR_INVALID_PARAMETER);
    const Geometry g = SizeOf(*s);
    info->dwSize = {g.columns, kBufferRows};
    info->dwCursorPosition = s->screen.cursor;
    info->wAttributes = s->screen.attributes;
    info->srWindow = WindowOf(*s, g);
    info->dwMaximumWindowSize = MaximumWindow(g);
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL SetConsoleCursorPosition(HANDLE output, COORD position) {
    std::lock_guard<std::mutex> guard(SessionLock());
    Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsOutputHandle(*s, output)) return 0;
    const Geometry g = SizeOf(*s);
    if (position.X < 0 || position.Y < 0 || position.X >= g.columns || position.Y >= kBufferRows)
        return Fail(files::ERROR_INVALID_PARAMETER);
    s->screen.cursor = position;
    FollowCursor(*s, g);
    const SMALL_RECT w = WindowOf(*s, g);
    const int row = std::clamp<int>(position.Y - w.Top, 0, g.rows - 1) + 1;
    WriteToTerminal(*s, "\x1b[" + std::to_string(row) + ";" + std::to_string(position.X + 1) + "H");
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL SetConsoleWindowInfo(HANDLE output, BOOL absolute, const SMALL_RECT* window) {
    std::lock_guard<std::mutex> guard(SessionLock());
    Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsOutputHandle(*s, output)) return 0;
    if (!window) return Fail(files::ERROR_INVALID_PARAMETER);
    const Geometry g = SizeOf(*s);
    SMALL_RECT r = *window;
    if (!absolute) {
        const SMALL_RECT now = WindowOf(*s, g);
        r = {static_cast<SHORT>(now.Left + r.Left), static_cast<SHORT>(now.Top + r.Top),
             static_cast<SHORT>(now.Right + r.Right), static_cast<SHORT>(now.Bottom + r.Bottom)};
    }
    const COORD max = MaximumWindow(g);
    if (r.Left < 0 || r.Top < 0 || r.Right < r.Left || r.Bottom < r.Top || r.Right >= g.columns ||
        r.Bottom >= kBufferRows || r.Right - r.Left + 1 > max.X || r.Bottom - r.Top + 1 > max.Y)
        return Fail(files::ERROR_INVALID_PARAMETER);
    s->screen.window = r;
    s->screen.windowSet = true;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

}  // namespace platform::console
