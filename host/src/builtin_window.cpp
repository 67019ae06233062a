// Window: a top-level window of class "RBWindow" in the desktop model. Its
// procedure turns messages into the events a host-code subclass implements
// (Open, Close, Paint, MouseDown, MouseUp, Resized) and ends in
// DefWindowProcA; plug-ins may subclass it through its Handle. The window's
// contents live in a window-sized 32-bit DIB section that its Graphics draws
// into and the desktop shows.
#include <unordered_map>

#include "builtin_classes.h"
#include "builtin_desktop.h"
#include "builtin_movie.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dc.h"
#include "rbhost/message_loop.h"

namespace rbhost {
namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

struct WindowState;
// Host thread only: which object a window belongs to.
std::unordered_map<desktop::HWND, WindowState*>& Owners() {
    static auto* m = new std::unordered_map<desktop::HWND, WindowState*>();
    return *m;
}

struct WindowState : BuiltinState {
    HostObjectRecord* self = nullptr;
    desktop::HWND hwnd = 0;
    gdi::HBITMAP surface = 0;
    gdi::HDC dc = 0;
    int32_t surfaceW = 0, surfaceH = 0;
    Obj graphics;  // one Graphics over the surface, made when first asked for

    ~WindowState() override {
        if (hwnd) {
            const desktop::HWND h = hwnd;
            self = nullptr;  // no events from a dying object
            desktop::DestroyWindow(h);
        }
        DropSurface();
    }

    void DropSurface() {
        graphics = Obj();
        if (dc) gdi::DeleteDC(dc);
        if (surface) gdi::DeleteObject(surface);
        dc = 0;
        surface = 0;
    }

    // A white surface of the window's size.
    void MakeSurface(int32_t w, int32_t h) {
        if (hwnd) desktop::SetWindowSurface(hwnd, 0);
        DropSurface();
        surfaceW = w;
        surfaceH = h;
        if (w <= 0 || h <= 0) return;
        surface = gdi::CreateBitmap(w, h, 1, 32, nullptr);
        dc = gdi::CreateCompatibleDC(0);
        gdi::SelectObject(dc, surface);
        gdi::FillRectColor(dc, 0, 0, w, h, 0xFFFFFF);
        if (hwnd) desktop::SetWindowSurface(hwnd, surface);
    }
};

ClassInfo* gWindowClass = nullptr;

WindowState& StateOf(const Value& self) {
    auto* st = BuiltinOf<WindowState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a Window");
    return *st;
}

// Runs the host-code event `name` of the window's object, if it has one.
Value Raise(WindowState* st, const char* name, std::vector<Value> args) {
    if (!st || !st->self) return Value();
    Value me = Value::Object(Obj::Retain(st->self));
    for (ClassInfo* c = st->self->cls; c; c = c->super) {
        if (c->kind != ClassKind::Script) continue;
        auto h = c->scriptEvents.find(name);
        if (h == c->scriptEvents.end()) continue;
        return h->second(me, args);
    }
    return Value();
}

constexpr desktop::UINT kKeyDown = 0x0100;  // WM_KEYDOWN: wParam is the virtual key

desktop::LRESULT WindowProcedure(desktop::HWND hwnd, desktop::UINT msg, desktop::WPARAM w, desktop::LPARAM l) {
    auto it = Owners().find(hwnd);
    WindowState* st = it == Owners().end() ? nullptr : it->second;
    const int32_t x = static_cast<int16_t>(l & 0xFFFF), y = static_cast<int16_t>((l >> 16) & 0xFFFF);
    switch (msg) {
        case desktop::WM_PAINT:
            if (st && st->dc) {
                if (st->graphics.isNil())
                    st->graphics = Obj::Adopt(NewDCGraphics(st->dc, st->surfaceW, st->surfaceH, nullptr));
                Raise(st, "paint", {Value::Object(st->graphics)});
                DrawPlayersIn(hwnd);  // controls are drawn over what Paint drew
            }
            return 0;
        // Input over a control (a movie player) is the control's.
        case desktop::WM_LBUTTONDOWN:
            if (PlayersTakeMouse(hwnd, 0, x, y, static_cast<uint32_t>(w))) return 0;
            return Raise(st, "mousedown", {Value::Integer(x), Value::Integer(y)}).asInt64() ? 1 : 0;
        case desktop::WM_MOUSEMOVE:
            if (w & 1) PlayersTakeMouse(hwnd, 1, x, y, static_cast<uint32_t>(w));  // MK_LBUTTON
            return 0;
        case desktop::WM_LBUTTONUP:
            if (PlayersTakeMouse(hwnd, 2, x, y, static_cast<uint32_t>(w))) return 0;
            Raise(st, "mouseup", {Value::Integer(x), Value::Integer(y)});
            return 0;
        case kKeyDown: PlayersTakeKey(hwnd, static_cast<uint32_t>(w)); return 0;
        case desktop::WM_SIZE:
            if (st) {
                st->MakeSurface(x & 0xFFFF, y & 0xFFFF);
                Raise(st, "resized", {});
                DrawPlayersIn(hwnd);
            }
            return 0;
        case desktop::WM_DESTROY:
            ForgetPlayersIn(hwnd);
            if (st) {
                Raise(st, "close", {});
                Owners().erase(hwnd);
                st->hwnd = 0;
            }
            return 0;
        default: return desktop::DefWindowProcA(hwnd, msg, w, l);
    }
}

void EnsureClass() {
    static const bool registered = [] {
        desktop::WNDCLASSEXA wc{sizeof wc, 0, &WindowProcedure, 0, 0, 0, 0, 0, 0, nullptr, "RBWindow", 0};
        return desktop::RegisterClassExA(&wc) != 0;
    }();
    (void)registered;
}

void Create(HostObjectRecord* o) {
    auto st = std::make_unique<WindowState>();
    st->self = o;
    EnsureClass();
    st->hwnd = desktop::CreateWindowExA(0, "RBWindow", "Untitled", desktop::WS_VISIBLE | desktop::WS_CAPTION, 100,
                                        100, 300, 200, 0, 0, 0, nullptr);
    if (st->hwnd) {
        Owners()[st->hwnd] = st.get();
        st->MakeSurface(300, 200);
        // Open comes once the object exists for host code, in a later turn.
        const desktop::HWND hwnd = st->hwnd;
        HostLoop().post([hwnd] {
            auto it = Owners().find(hwnd);
            if (it != Owners().end()) {
                Raise(it->second, "open", {});
                desktop::SendMessageA(hwnd, desktop::WM_PAINT, 0, 0);
            }
        });
    }
    o->builtin = std::move(st);
}

gdi::RECT Rect(WindowState& st) {
    gdi::RECT r{};
    desktop::GetWindowRect(st.hwnd, &r);
    return r;
}

void SetBounds(const Value& self, int which, int32_t v) {
    WindowState& st = StateOf(self);
    gdi::RECT r = Rect(st);
    int32_t x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    (which == 0 ? x : which == 1 ? y : which == 2 ? w : h) = v;
    desktop::MoveWindow(st.hwnd, x, y, w, h, true);
}

}  // namespace

uint32_t WindowHandleOf(HostObject window) {
    auto* st = BuiltinOf<WindowState>(window);
    return st ? st->hwnd : 0;
}

uint32_t WindowSurfaceDC(uint32_t hwnd, int32_t* width, int32_t* height) {
    auto it = Owners().find(hwnd);
    if (it == Owners().end() || !it->second->dc) return 0;
    if (width) *width = it->second->surfaceW;
    if (height) *height = it->second->surfaceH;
    return it->second->dc;
}

void RegisterWindowClass(Runtime::Impl& impl) {
    desktop::AttachLoop(&HostLoop());
    ClassInfo* cls = NewBuiltinClass(impl, "Window", "Object");
    gWindowClass = cls;
    cls->initBuiltin = &Create;
    AddBuiltinProperty(cls, "Handle as Integer", [](const Value& self) {
        return Value::Integer(static_cast<int32_t>(StateOf(self).hwnd));
    });
    AddBuiltinProperty(
        cls, "Title as String",
        [](const Value& self) {
            char text[1024] = {};
            desktop::GetWindowTextA(StateOf(self).hwnd, text, sizeof text);
            return Value::Text(text);
        },
        [](const Value& self, Value v) {
            desktop::SetWindowTextA(StateOf(self).hwnd, std::string(v.asStr().bytes()).c_str());
        });
    const char* bounds[] = {"Left as Integer", "Top as Integer", "Width as Integer", "Height as Integer"};
    for (int which = 0; which < 4; ++which)
        AddBuiltinProperty(
            cls, bounds[which],
            [which](const Value& self) {
                const gdi::RECT r = Rect(StateOf(self));
                const int32_t v[] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
                return Value::Integer(v[which]);
            },
            [which](const Value& self, Value v) { SetBounds(self, which, v.asInteger()); });
    AddBuiltinProperty(
        cls, "Visible as Boolean", [](const Value& self) { return Value::Boolean(desktop::IsWindowVisible(StateOf(self).hwnd)); },
        [](const Value& self, Value v) {
            desktop::ShowWindow(StateOf(self).hwnd, v.asInt64() ? desktop::SW_SHOW : desktop::SW_HIDE);
        });
    AddBuiltinProperty(cls, "Graphics as Graphics", [](const Value& self) {
        WindowState& st = StateOf(self);
        if (!st.dc) return Value();
        if (st.graphics.isNil()) st.graphics = Obj::Adopt(NewDCGraphics(st.dc, st.surfaceW, st.surfaceH, nullptr));
        return Value::Object(st.graphics);
    });
    AddBuiltinMethod(cls, "Show()", [](const Value& self, std::vector<Value>&) {
        desktop::ShowWindow(StateOf(self).hwnd, desktop::SW_SHOW);
        return Value();
    });
    AddBuiltinMethod(cls, "Hide()", [](const Value& self, std::vector<Value>&) {
        desktop::ShowWindow(StateOf(self).hwnd, desktop::SW_HIDE);
        return Value();
    });
    AddBuiltinMethod(cls, "Close()", [](const Value& self, std::vector<Value>&) {
        WindowState& st = StateOf(self);
        if (st.hwnd) desktop::DestroyWindow(st.hwnd);
        return Value();
    });
    AddBuiltinMethod(cls, "Refresh()", [](const Value& self, std::vector<Value>&) {
        WindowState& st = StateOf(self);
        if (st.hwnd) desktop::SendMessageA(st.hwnd, desktop::WM_PAINT, 0, 0);
        return Value();
    });
}

}  // namespace rbhost
