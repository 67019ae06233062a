// One StatusNotifierItem per tray icon, following the notification area
// through its tray listener; properties are read live from the model. The
// watcher is followed as it comes and goes (NameOwnerChanged): the items
// register when one appears, and without one the icons dock in an X system
// tray when there is one.
#include <unistd.h>

#include <list>
#include <memory>

#include "dbus_on_loop.h"
#include "platform/shell/status_notifier.h"
#include "../src/utf16.h"

namespace platform::shell::sni {
namespace {

namespace desktop = platform::desktop;

constexpr const char* kPath = "/StatusNotifierItem";
constexpr const char* kIface = "org.kde.StatusNotifierItem";

struct Live {
    HWND hwnd = 0;
    uint32_t id = 0;
    std::string name;
    bool registered = false;
    std::unique_ptr<desktop::BusOnLoop> bus;
    sd_bus_slot* slot = nullptr;
    // What the panel was last told.
    std::u16string tip;
    std::vector<uint32_t> pixels;
    bool hidden = false;

    ~Live() { sd_bus_slot_unref(slot); }
};

struct Backend {
    platform::loop::Loop* loop = nullptr;
    std::list<Live> items;
    unsigned next = 1;
    // The connection that follows the watcher's name.
    std::unique_ptr<desktop::BusOnLoop> watch;
    sd_bus_slot* ownerChanged = nullptr;

    ~Backend() {
        sd_bus_slot_unref(ownerChanged);
        items.clear();
    }
};

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

Backend* gBackend = nullptr;  // the host thread's

bool Find(const Live& l, TrayIconInfo* out) {
    for (auto& i : TrayIcons())
        if (i.hwnd == l.hwnd && i.id == l.id) {
            *out = std::move(i);
            return true;
        }
    return false;
}

Live* Self(void* userdata) { return static_cast<Live*>(userdata); }

int AppendPixmap(sd_bus_message* reply, const TrayIconInfo& i) {
    int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    if (r >= 0 && i.hasIcon && i.icon.width > 0) {
        const std::vector<uint8_t> bytes = NetworkOrderPixels(i.icon);
        r = sd_bus_message_open_container(reply, 'r', "iiay");
        if (r >= 0) r = sd_bus_message_append(reply, "ii", i.icon.width, i.icon.height);
        if (r >= 0) r = sd_bus_message_append_array(reply, 'y', bytes.data(), bytes.size());
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

int GetProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
    Live* l = Self(userdata);
    TrayIconInfo i;
    const bool found = Find(*l, &i);
    const std::string p = property;
    const std::string tip = found ? detail::Utf8FromUtf16(i.tip) : "";
    if (p == "Category") return sd_bus_message_append(reply, "s", "ApplicationStatus");
    if (p == "Id") return sd_bus_message_append(reply, "s", ("rbhost-" + std::to_string(l->hwnd) + "-" + std::to_string(l->id)).c_str());
    if (p == "Title") return sd_bus_message_append(reply, "s", tip.c_str());
    if (p == "Status") return sd_bus_message_append(reply, "s", found && !i.hidden ? "Active" : "Passive");
    if (p == "WindowId") return sd_bus_message_append(reply, "i", 0);
    if (p == "IconName") return sd_bus_message_append(reply, "s", "");
    if (p == "ItemIsMenu") return sd_bus_message_append(reply, "b", 0);
    if (p == "IconPixmap") return AppendPixmap(reply, i);
    if (p == "ToolTip") {
        int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
        if (r >= 0) r = sd_bus_message_append(reply, "s", "");
        if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(iiay)");
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_append(reply, "ss", tip.c_str(), "");
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    }
    return -ENOENT;
}

// button: 0 left, 1 right, 2 middle; -1 hover.
int Input(sd_bus_message* m, void* userdata, int button) {
    Live* l = Self(userdata);
    int32_t x = 0, y = 0;
    if (button == -1) {
        int32_t delta = 0;
        const char* orientation = nullptr;
        if (sd_bus_message_read(m, "is", &delta, &orientation) < 0) return -EINVAL;
        desktop::POINT at{};
        desktop::GetCursorPos(&at);
        HoverTrayIconAt(l->hwnd, l->id, at.x, at.y);
    } else {
        if (sd_bus_message_read(m, "ii", &x, &y) < 0) return -EINVAL;
        ClickTrayIconAt(l->hwnd, l->id, button, x, y);
    }
    return sd_bus_reply_method_return(m, "");
}

int Activate(sd_bus_message* m, void* u, sd_bus_error*) { return Input(m, u, 0); }
int SecondaryActivate(sd_bus_message* m, void* u, sd_bus_error*) { return Input(m, u, 2); }
int ContextMenu(sd_bus_message* m, void* u, sd_bus_error*) { return Input(m, u, 1); }
int Scroll(sd_bus_message* m, void* u, sd_bus_error*) { return Input(m, u, -1); }

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("Status", "s", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("WindowId", "i", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("ItemIsMenu", "b", GetProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", SecondaryActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", ContextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", Scroll, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

void Register(Live& l) {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    l.registered = sd_bus_call_method(l.bus->bus(), kWatcher, "/StatusNotifierWatcher",
                                      "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem", &e, nullptr, "s",
                                      l.name.c_str()) >= 0;
    sd_bus_error_free(&e);
}

bool Publish(Backend& b, Live& l, const TrayIconInfo& i) {
    l.bus = desktop::BusOnLoop::Open(desktop::BusOnLoop::Which::Session, b.loop, nullptr);
    if (!l.bus) return false;
    l.name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(b.next++);
    if (sd_bus_add_object_vtable(l.bus->bus(), &l.slot, kPath, kIface, kVtable, &l) < 0) return false;
    if (sd_bus_request_name(l.bus->bus(), l.name.c_str(), 0) < 0) return false;
    l.tip = i.tip;
    l.pixels = i.icon.pixels;
    l.hidden = i.hidden;
    Register(l);
    l.bus->Flush();
    return true;
}

void Signal(Live& l, const char* name) { sd_bus_emit_signal(l.bus->bus(), kPath, kIface, name, ""); }

// Brings the items in line with the notification area.
void Follow() {
    if (!gBackend) return;
    Backend& b = *gBackend;
    const std::vector<TrayIconInfo> icons = TrayIcons();
    for (auto it = b.items.begin(); it != b.items.end();) {
        bool still = false;
        for (const auto& i : icons) still = still || (i.hwnd == it->hwnd && i.id == it->id);
        it = still ? std::next(it) : b.items.erase(it);
    }
    for (const auto& i : icons) {
        Live* l = nullptr;
        for (auto& x : b.items)
            if (x.hwnd == i.hwnd && x.id == i.id) l = &x;
        if (!l) {
            b.items.emplace_back();
            b.items.back().hwnd = i.hwnd;
            b.items.back().id = i.id;
            if (!Publish(b, b.items.back(), i)) b.items.pop_back();
            continue;
        }
        if (l->tip != i.tip) {
            l->tip = i.tip;
            Signal(*l, "NewTitle");
            Signal(*l, "NewToolTip");
        }
        if (l->pixels != i.icon.pixels) {
            l->pixels = i.icon.pixels;
            Signal(*l, "NewIcon");
        }
        if (l->hidden != i.hidden) {
            l->hidden = i.hidden;
            sd_bus_emit_signal(l->bus->bus(), kPath, kIface, "NewStatus", "s", i.hidden ? "Passive" : "Active");
        }
        l->bus->Flush();
    }
}

// Items while a watcher is there (registered with it) or no X tray is;
// docked icons otherwise.
void Choose(bool watcher) {
    Backend& b = *gBackend;
    if (!watcher && !xembed::Running() && xembed::Available()) {
        b.items.clear();  // their names leave the bus
        SetTrayListener(nullptr);
        if (xembed::Start(b.loop)) return;
    }
    if (!watcher && xembed::Running()) return;
    xembed::Stop();
    SetTrayListener([] { Follow(); });
    Follow();
    for (Live& l : b.items) {
        l.registered = false;
        if (watcher) {
            Register(l);
            l.bus->Flush();
        }
    }
}

int OnOwnerChanged(sd_bus_message* m, void*, sd_bus_error*) {
    const char *name = nullptr, *from = nullptr, *to = nullptr;
    if (!gBackend || sd_bus_message_read(m, "sss", &name, &from, &to) < 0 || !name || std::string(name) != kWatcher)
        return 0;
    Choose(to && *to);
    return 0;
}

}  // namespace

std::vector<uint8_t> NetworkOrderPixels(const gdi::IconImage& image) {
    std::vector<uint8_t> out;
    out.reserve(image.pixels.size() * 4);
    for (uint32_t p : image.pixels) {
        out.push_back(static_cast<uint8_t>(p >> 24));
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p));
    }
    return out;
}

bool Start(platform::loop::Loop* loop, std::string* why) {
    Stop();
    // The session bus must be there; each item opens its own connection.
    auto watch = desktop::BusOnLoop::Open(desktop::BusOnLoop::Which::Session, loop, why);
    if (!watch) return false;
    gBackend = new Backend();
    gBackend->loop = loop;
    sd_bus* b = watch->bus();
    const std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                         "member='NameOwnerChanged',arg0='") + kWatcher + "'";
    sd_bus_add_match(b, &gBackend->ownerChanged, rule.c_str(), OnOwnerChanged, nullptr);
    int watcher = 0;
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(b, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", &e,
                           &reply, "s", kWatcher) >= 0)
        sd_bus_message_read(reply, "b", &watcher);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&e);
    gBackend->watch = std::move(watch);
    Choose(watcher != 0);
    return true;
}

void Stop() {
    xembed::Stop();
    if (!gBackend) return;
    SetTrayListener(nullptr);
    delete gBackend;
    gBackend = nullptr;
}

bool Running() { return gBackend != nullptr || xembed::Running(); }

std::vector<Item> Items() {
    std::vector<Item> out;
    if (gBackend)
        for (const auto& l : gBackend->items) out.push_back(Item{l.hwnd, l.id, l.name, l.registered});
    return out;
}

}  // namespace platform::shell::sni
