// The tray icon's core against the platform's notification area: records
// (text limits in both forms, Remove's record, the icon copy), the version
// request per shell version, events from real click and balloon sequences
// with new events on and off, and icons from picture pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/tray_icon.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/dib.h"
#include "platform/handles/handles.h"
#include "platform/system_entries.h"

namespace {

namespace sh = platform::shell;
namespace desktop = platform::desktop;
namespace gdi = platform::gdi;
using windows::TrayFields;

void* Entry(const char* library, const char* entry) {
    return platform::LookupLibraryEntry(platform::LoadLibraryByName(library), entry);
}

struct Event {
    int index;
    int32_t x, y;
    uint64_t id;
};
std::vector<Event> gEvents;
bool gNewEvents = false;

desktop::LRESULT Proc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    if (m == windows::kTrayCallbackMessage) {
        const int index = windows::TrayEventIndex(gNewEvents, l);
        int32_t x = 0, y = 0;
        if (gNewEvents) windows::SplitMessagePos(desktop::GetMessagePos(), &x, &y);
        if (index >= 0) gEvents.push_back({index, x, y, w});
    }
    return desktop::DefWindowProcA(h, m, w, l);
}

class TrayCore : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::ResetDesktopForTesting();
        sh::ResetNotificationAreaForTesting();
        static const bool registered = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Proc, 0, 0, 0, 0, 0, 0, nullptr, "TrayCoreTest", 0};
            return desktop::RegisterClassExA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        hwnd = desktop::CreateWindowExA(0, "TrayCoreTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        gEvents.clear();
    }
    void TearDown() override {
        desktop::DispatchPostedMessages();
        for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
        sh::ResetNotificationAreaForTesting();
    }
    desktop::HWND hwnd = 0;
};

TEST_F(TrayCore, TextsAreCutInBothRecordForms) {
    for (bool wide : {true, false}) {
        sh::ResetNotificationAreaForTesting();
        windows::ShellEntries e = windows::LoadShellEntries(&Entry);
        if (!wide) e.notifyW = nullptr;
        TrayFields f;
        f.window = hwnd;
        f.id = 7;
        f.tipW = std::u16string(200, u'T');
        f.textW = std::u16string(300, u'B');
        f.titleW = std::u16string(100, u'H');
        f.tipA = std::string(200, 't');
        f.textA = std::string(300, 'b');
        f.titleA = std::string(100, 'h');
        bool news = false;
        ASSERT_TRUE(windows::TrayNotify(e, sh::NIM_ADD, f, 6, &news));
        const auto calls = sh::NotifyCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].wide, wide);
        EXPECT_EQ(calls[0].record.size(), wide ? 952u : 504u);
        const auto icon = sh::TrayIcons().at(0);
        EXPECT_EQ(icon.tip.size(), 127u);
        EXPECT_EQ(icon.balloon.text.size(), 255u);
        EXPECT_EQ(icon.balloon.title.size(), 63u);
        EXPECT_EQ(icon.tip[0], wide ? u'T' : u't');
        EXPECT_TRUE(news);
    }
}

TEST_F(TrayCore, RemoveSendsOnlyTheIdentityOfTheIcon) {
    const windows::ShellEntries e = windows::LoadShellEntries(&Entry);
    TrayFields f;
    f.window = hwnd;
    f.id = 3;
    f.timeout = 15000;
    f.tipW = u"tip";
    f.textW = u"text";
    f.titleW = u"title";
    f.balloonMode = 2;
    bool news = false;
    ASSERT_TRUE(windows::TrayNotify(e, sh::NIM_ADD, f, 6, &news));
    ASSERT_TRUE(windows::TrayNotify(e, sh::NIM_DELETE, f, 6, &news));
    const auto record = sh::NotifyCalls().back().record;
    ASSERT_EQ(record.size(), 952u);
    sh::NOTIFYICONDATAW want{};
    want.cbSize = 952;
    want.hWnd = hwnd;
    want.uID = 3;
    want.uFlags = 0x11;
    want.uCallbackMessage = 0x5354;
    want.uTimeoutOrVersion = 15000;
    EXPECT_EQ(std::memcmp(record.data(), &want, 952), 0);
    EXPECT_TRUE(sh::TrayIcons().empty());
}

TEST_F(TrayCore, AddCarriesACopyOfTheIconThatIsDestroyedAfterTheCall) {
    std::vector<uint32_t> px(16 * 16, 0x00FF00FF);
    gdi::HBITMAP c = gdi::CreateBitmap(16, 16, 1, 32, px.data()), m = gdi::CreateBitmap(16, 16, 1, 1, nullptr);
    gdi::ICONINFO info{1, 0, 0, m, c};
    const gdi::HICON icon = gdi::CreateIconIndirect(&info);
    const size_t icons = platform::handles::OpenCount(platform::handles::Kind::Icon);
    TrayFields f;
    f.window = hwnd;
    f.icon = icon;
    f.tipW = u"x";
    bool news = false;
    ASSERT_TRUE(windows::TrayNotify(windows::LoadShellEntries(&Entry), sh::NIM_ADD, f, 6, &news));
    EXPECT_EQ(platform::handles::OpenCount(platform::handles::Kind::Icon), icons);
    sh::NOTIFYICONDATAW sent;
    std::memcpy(&sent, sh::NotifyCalls()[0].record.data(), 952);
    EXPECT_EQ(sent.uFlags, 0x11u | sh::NIF_ICON | sh::NIF_TIP);
    EXPECT_NE(sent.hIcon, icon);
    EXPECT_TRUE(sh::TrayIcons()[0].hasIcon);
    // Balloon icon flags by BalloonMode.
    for (auto [mode, flags] : {std::pair{0, 3u}, {1, 1u}, {2, 2u}, {3, 0u}, {-1, 0u}}) {
        f.balloonMode = mode;
        ASSERT_TRUE(windows::TrayNotify(windows::LoadShellEntries(&Entry), sh::NIM_MODIFY, f, 6, &news));
        std::memcpy(&sent, sh::NotifyCalls().back().record.data(), 952);
        EXPECT_EQ(sent.dwInfoFlags, flags) << mode;
    }
    gdi::DestroyIcon(icon);
    gdi::DeleteObject(c);
    gdi::DeleteObject(m);
}

TEST_F(TrayCore, EventsFromClicksAndBalloonsPerShellVersion) {
    struct Case {
        uint32_t shell;
        bool newEvents;
        std::vector<int> click;    // left click
        std::vector<int> balloon;  // shown, then clicked
    };
    const Case cases[] = {
        {6, true, {1, 2, 11}, {13, 16}},
        {5, true, {1, 2, 11}, {13, 16}},
        {4, false, {1, 2}, {}},
        {0, false, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        sh::ResetNotificationAreaForTesting();
        sh::SetShellVersion(c.shell);
        const windows::ShellEntries e = windows::LoadShellEntries(&Entry);
        const uint32_t major = windows::ShellMajorVersion(e);
        EXPECT_EQ(major, c.shell);
        TrayFields f;
        f.window = hwnd;
        f.id = 42;
        bool news = false;
        ASSERT_TRUE(windows::TrayNotify(e, sh::NIM_ADD, f, major, &news));
        EXPECT_EQ(news, c.newEvents) << c.shell;
        gNewEvents = news;
        ASSERT_TRUE(sh::ClickTrayIcon(hwnd, 42, 0, false));
        desktop::DispatchPostedMessages();
        std::vector<int> got;
        for (const Event& ev : gEvents) got.push_back(ev.index);
        EXPECT_EQ(got, c.click) << c.shell;
        const auto rect = sh::TrayIcons()[0].rect;
        for (const Event& ev : gEvents) {
            EXPECT_EQ(ev.id, 42u);
            EXPECT_EQ(ev.x, news ? (rect.left + rect.right) / 2 : 0);
            EXPECT_EQ(ev.y, news ? (rect.top + rect.bottom) / 2 : 0);
        }
        gEvents.clear();
        f.textW = u"hello";
        ASSERT_TRUE(windows::TrayNotify(e, sh::NIM_MODIFY, f, major, &news));
        desktop::DispatchPostedMessages();  // the balloon appears in a later turn
        EXPECT_EQ(sh::ClickBalloon(), c.shell >= 5);
        desktop::DispatchPostedMessages();
        got.clear();
        for (const Event& ev : gEvents) got.push_back(ev.index);
        EXPECT_EQ(got, c.balloon) << c.shell;
        gEvents.clear();
    }
}

TEST_F(TrayCore, NotificationsWithoutNewEventsAreMouseMessagesOnly) {
    struct Case {
        bool news;
        int64_t lParam;
        int index;
    };
    const Case cases[] = {{true, 0x200, 0},   {true, 0x209, 9},     {true, 0x406, 10},   {true, 0x400, 11},
                          {true, 0x401, 12},  {true, 0x405, 16},    {true, 0x7B, 17},    {true, 0x407, -1},
                          {true, 0x2A0201, 1}, {false, 0x201, 1},   {false, 0x400, -1},  {false, 0x7B, -1},
                          {false, 0x2A0201, -1}, {false, 0x20A, -1}};
    for (const Case& c : cases) EXPECT_EQ(windows::TrayEventIndex(c.news, c.lParam), c.index) << c.lParam;
    int32_t x, y;
    windows::SplitMessagePos(0xFFFEFFFD, &x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, -2);
}

struct Picture {
    gdi::HBITMAP bmp;
    windows::PixelView view;
    Picture(int w, int h, const std::vector<uint32_t>& topDown) {
        struct {
            gdi::BITMAPINFOHEADER header;
        } info{{sizeof(gdi::BITMAPINFOHEADER), w, h, 1, 32, 0, 0, 0, 0, 0, 0}};  // bottom-up, as host pictures
        void* bits = nullptr;
        bmp = gdi::CreateDIBSection(0, reinterpret_cast<const gdi::BITMAPINFO*>(&info), 0, &bits, 0, 0);
        view = {w, h, w * 4, static_cast<uint8_t*>(bits), true, bmp};
        for (int y = 0; y < h; ++y)
            std::memcpy(const_cast<uint32_t*>(view.row(y)), topDown.data() + y * w, w * 4);
    }
    ~Picture() { gdi::DeleteObject(bmp); }
};

TEST(TrayIcons, FromPicturesTheMaskRedChannelIsAlphaAndWhiteIsTransparent) {
    // 2 × 2: white, red / green, blue; the mask's red channel 0x00, 0x40, 0x80, 0xFF.
    Picture icon(2, 2, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF});
    Picture mask(2, 2, {0x000000, 0x400000, 0x80FFFF, 0xFF0000});
    const uint32_t h = windows::IconFromPixels(icon.view, mask.view);
    ASSERT_GT(h, 1000u);
    gdi::IconImage img;
    ASSERT_TRUE(gdi::GetIconImage(h, &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00FFFFFF, 0x40FF0000, 0x8000FF00, 0xFF0000FF}));
    gdi::DestroyIcon(h);
    // No alpha anywhere: the AND mask decides, and white pixels are holes.
    Picture opaque(2, 2, {0x000000, 0x000000, 0x000000, 0x000000});
    const uint32_t h2 = windows::IconFromPixels(icon.view, opaque.view);
    ASSERT_TRUE(gdi::GetIconImage(h2, &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
    gdi::DestroyIcon(h2);
    Picture small(1, 2, {0, 0});
    EXPECT_EQ(windows::IconFromPixels(icon.view, small.view), 0u);
}

TEST(TrayIcons, ATextFileIsNoIcon) {
    const windows::ShellEntries e = windows::LoadShellEntries(&Entry);
    const std::u16string w = u"/etc/hostname";
    const std::string a = "/etc/hostname";
    EXPECT_EQ(windows::IconFromFile(e, &w, &a, 0), 0u);
    windows::ShellEntries none;
    EXPECT_EQ(windows::IconFromFile(none, &w, &a, 0), 0u);
}

}  // namespace
