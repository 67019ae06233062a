// The notification area: record generations, notification sequences for
// versions 0, 3 and 4 with the cursor of their posting, balloons (queue,
// show, time-out, click, replace, clear, removal), the layout at the
// taskbar's far end, pixel copies of icons, dead windows and DllGetVersion.
#include "platform/shell/notify_icon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/loop/loop.h"
#include "tray_notes.h"

namespace {

using namespace platform::shell;
namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

using namespace shelltest;

class Tray : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::ResetDesktopForTesting();
        ResetNotificationAreaForTesting();
        static const desktop::ATOM atom = [] {
            desktop::WNDCLASSEXA wc{sizeof wc, 0, &Catch, 0, 0, 0, 0, 0, 0, nullptr, "TrayTest", 0};
            return desktop::RegisterClassExA(&wc);
        }();
        ASSERT_NE(atom, 0);
        hwnd = desktop::CreateWindowExA(0, "TrayTest", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        gNotes.clear();
    }
    void TearDown() override {
        desktop::DispatchPostedMessages();
        for (const auto& w : desktop::Windows()) desktop::DestroyWindow(w.hwnd);
        ResetNotificationAreaForTesting();
    }
    NOTIFYICONDATAW Record(uint32_t id, uint32_t flags = NIF_MESSAGE) {
        NOTIFYICONDATAW d{};
        d.cbSize = 952;
        d.hWnd = hwnd;
        d.uID = id;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        return d;
    }
    bool Add(uint32_t id, uint32_t version) {
        NOTIFYICONDATAW d = Record(id);
        if (!Shell_NotifyIconW(NIM_ADD, &d)) return false;
        d.uTimeoutOrVersion = version;
        return version == 0 || Shell_NotifyIconW(NIM_SETVERSION, &d);
    }
    std::vector<Note> Drain() {
        desktop::DispatchPostedMessages();
        auto out = gNotes;
        gNotes.clear();
        return out;
    }
    desktop::HWND hwnd = 0;
};

void Put(char16_t* field, size_t n, char16_t c) {
    for (size_t i = 0; i < n; ++i) field[i] = c;
}

TEST_F(Tray, EveryRecordGenerationIsReadOnlyAsFarAsItsSize) {
    struct Case {
        uint32_t size;
        size_t tip;
        bool balloon;
    };
    const Case wide[] = {{152, 64, false}, {936, 127, true}, {952, 127, true}, {956, 127, true}};
    uint32_t id = 1;
    for (const Case& c : wide) {
        NOTIFYICONDATAW d = Record(id, NIF_MESSAGE | NIF_TIP | NIF_INFO);
        d.cbSize = c.size;
        Put(d.szTip, 127, u'x');  // one short of the field: the terminator
        Put(d.szInfo, 10, u'i');
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d)) << c.size;
        const auto icons = TrayIcons();
        EXPECT_EQ(icons.back().tip.size(), c.tip) << c.size;
        EXPECT_EQ(icons.back().hasBalloon, c.balloon) << c.size;
        ++id;
    }
    const Case ansi[] = {{88, 64, false}, {488, 127, true}, {504, 127, true}, {508, 127, true}};
    for (const Case& c : ansi) {
        NOTIFYICONDATAA d{};
        d.cbSize = c.size;
        d.hWnd = hwnd;
        d.uID = id++;
        d.uFlags = NIF_TIP | NIF_INFO;
        std::memset(d.szTip, 'y', 127);
        std::memset(d.szInfo, 'i', 5);
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d)) << c.size;
        EXPECT_EQ(TrayIcons().back().tip.size(), c.tip) << c.size;
    }
    NOTIFYICONDATAW bad = Record(99);
    bad.cbSize = 500;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &bad));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
    // Latin-1 bytes in an A record are no UTF-8: read as Windows Latin 1.
    NOTIFYICONDATAA latin{};
    latin.cbSize = 504;
    latin.hWnd = hwnd;
    latin.uID = 200;
    latin.uFlags = NIF_TIP;
    std::strcpy(latin.szTip, "caf\xe9");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &latin));
    EXPECT_EQ(TrayIcons().back().tip, u"caf\u00e9");
    EXPECT_EQ(NotifyCalls().back().record.size(), 504u);
}

TEST_F(Tray, ClickSequencesPerVersionWithTheCursorAtTheIcon) {
    struct Case {
        uint32_t version;
        int button;
        bool dbl;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {0, 0, false, {0x201, 0x202}},
        {0, 1, false, {0x204, 0x205}},
        {0, 0, true, {0x201, 0x202, 0x203, 0x202}},
        {3, 0, false, {0x201, 0x202, NIN_SELECT}},
        {3, 1, false, {0x204, 0x205, 0x7B}},
        {3, 2, false, {0x207, 0x208}},
        {3, 0, true, {0x201, 0x202, 0x203, 0x202}},
        {4, 0, false, {0x201, 0x202, NIN_SELECT}},
        {4, 1, true, {0x204, 0x205, 0x206, 0x205}},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        ASSERT_TRUE(Add(id, c.version));
        ASSERT_TRUE(ClickTrayIcon(hwnd, id, c.button, c.dbl));
        const auto notes = Drain();
        ASSERT_EQ(notes.size(), c.codes.size()) << c.version << "/" << c.button;
        const auto icon = TrayIcons().back();
        const uint32_t cx = (icon.rect.left + icon.rect.right) / 2, cy = (icon.rect.top + icon.rect.bottom) / 2;
        for (size_t k = 0; k < notes.size(); ++k) {
            if (c.version == 4) {
                EXPECT_EQ(notes[k].l & 0xFFFF, c.codes[k]);
                EXPECT_EQ(uint32_t(notes[k].l >> 16), id);
                EXPECT_EQ(notes[k].w, (cy << 16) | cx);
            } else {
                EXPECT_EQ(uint32_t(notes[k].l), c.codes[k]);
                EXPECT_EQ(notes[k].w, id);
            }
            EXPECT_EQ(notes[k].pos, (cy << 16) | cx);
        }
        NOTIFYICONDATAW d = Record(id);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
        ++id;
    }
    // Keys and hovering.
    ASSERT_TRUE(Add(1, 3));
    KeySelectTrayIcon(hwnd, 1);
    ContextMenuKey(hwnd, 1);
    HoverTrayIcon(hwnd, 1);
    auto notes = Drain();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].l, NIN_KEYSELECT);
    EXPECT_EQ(notes[1].l, 0x7B);
    EXPECT_EQ(notes[2].l, 0x200);
    EXPECT_FALSE(ClickTrayIcon(hwnd, 77, 0, false));
}

TEST_F(Tray, BalloonsQueueShowEndAndHide) {
    auto balloon = [&](uint32_t id, const char16_t* text) {
        NOTIFYICONDATAW d = Record(id, NIF_INFO);
        std::u16string t(text);
        std::copy(t.begin(), t.end(), d.szInfo);
        d.uTimeoutOrVersion = 1000;  // below Windows' floor
        return Shell_NotifyIconW(NIM_MODIFY, &d);
    };
    ASSERT_TRUE(Add(1, 3));
    ASSERT_TRUE(Add(2, 3));
    ASSERT_TRUE(balloon(1, u"one"));
    ASSERT_TRUE(balloon(2, u"two"));  // waits for the first
    auto notes = Drain();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].w, 1u);
    EXPECT_EQ(notes[0].l, NIN_BALLOONSHOW);
    EXPECT_EQ(TrayIcons()[0].balloon.timeoutMs, 10000u);
    ASSERT_TRUE(TimeOutBalloon());
    notes = Drain();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].l, NIN_BALLOONTIMEOUT);
    EXPECT_EQ(notes[1].w, 2u);
    EXPECT_EQ(notes[1].l, NIN_BALLOONSHOW);
    ASSERT_TRUE(ClickBalloon());
    notes = Drain();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].l, NIN_BALLOONUSERCLICK);
    EXPECT_FALSE(ClickBalloon());  // nothing shown
    // Replaced, then cleared, then removed with its icon: each hides it.
    std::vector<int64_t> codes;
    auto collect = [&] {
        for (const Note& n : Drain()) codes.push_back(n.l);
    };
    ASSERT_TRUE(balloon(1, u"a"));
    collect();
    ASSERT_TRUE(balloon(1, u"b"));
    collect();
    ASSERT_TRUE(balloon(1, u""));
    collect();
    ASSERT_TRUE(balloon(2, u"c"));
    collect();
    NOTIFYICONDATAW d = Record(2);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    collect();
    EXPECT_EQ(codes, (std::vector<int64_t>{NIN_BALLOONSHOW, NIN_BALLOONHIDE, NIN_BALLOONSHOW, NIN_BALLOONHIDE,
                                           NIN_BALLOONSHOW, NIN_BALLOONHIDE}));
    // A balloon waits for a later turn: none is shown inside the call.
    ASSERT_TRUE(balloon(1, u"later"));
    EXPECT_FALSE(TrayIcons()[0].balloon.shown);
    EXPECT_FALSE(ClickBalloon());
    Drain();
    ASSERT_TRUE(CloseBalloon());
    Drain();
    // Version 0 icons hear nothing of balloons.
    ASSERT_TRUE(Add(5, 0));
    ASSERT_TRUE(balloon(5, u"quiet"));
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(TrayIcons().back().balloon.shown);
    ASSERT_TRUE(CloseBalloon());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(Tray, ABalloonTimesOutOnTheLoop) {
    platform::loop::Loop loop;
    desktop::AttachLoop(&loop);
    ASSERT_TRUE(Add(1, 3));
    NOTIFYICONDATAW d = Record(1, NIF_INFO);
    d.szInfo[0] = u'x';
    d.uTimeoutOrVersion = 10000;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    while (gNotes.size() < 2) loop.runOnce(-1);
    EXPECT_EQ(gNotes[0].l, NIN_BALLOONSHOW);
    EXPECT_EQ(gNotes[1].l, NIN_BALLOONTIMEOUT);
    desktop::AttachLoop(nullptr);
}

TEST_F(Tray, OlderShellsHaveNoBalloonsOrVersions) {
    SetShellVersion(4);
    NOTIFYICONDATAW d = Record(1, NIF_MESSAGE | NIF_INFO);
    d.szInfo[0] = u'x';
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    d.uTimeoutOrVersion = 3;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &d));
    EXPECT_FALSE(TrayIcons().back().hasBalloon);
    DLLVERSIONINFO v{sizeof v};
    EXPECT_EQ(DllGetVersion(&v), 0);
    EXPECT_EQ(v.dwMajorVersion, 4u);
    SetShellVersion(0);
    EXPECT_NE(DllGetVersion(&v), 0);
    v.cbSize = 24;
    SetShellVersion(6);
    EXPECT_NE(DllGetVersion(&v), 0);
    d.uTimeoutOrVersion = 2;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &d));  // no such version
}

TEST_F(Tray, IconsSitRightToLeftFromTheClockAndKeepTheirPixels) {
    std::vector<uint32_t> px(16 * 16, 0x80FF0000u);
    std::vector<uint8_t> mask(2 * 16, 0);
    gdi::HBITMAP colour = gdi::CreateBitmap(16, 16, 1, 32, px.data()), bits = gdi::CreateBitmap(16, 16, 1, 1, mask.data());
    gdi::ICONINFO info{1, 0, 0, bits, colour};
    gdi::HICON icon = gdi::CreateIconIndirect(&info);
    NOTIFYICONDATAW d = Record(1, NIF_ICON);
    d.hIcon = icon;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    ASSERT_TRUE(gdi::DestroyIcon(icon));  // the area copied the pixels
    ASSERT_TRUE(Add(2, 3));
    const auto icons = TrayIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].rect.left, 1024 - 60 - 20);
    EXPECT_EQ(icons[0].rect.top, 738 + 7);
    EXPECT_EQ(icons[0].rect.right, icons[0].rect.left + 16);
    EXPECT_EQ(icons[1].rect.left, icons[0].rect.left - 24);
    ASSERT_TRUE(icons[0].hasIcon);
    EXPECT_EQ(icons[0].icon.pixels[0], 0x80FF0000u);
    d.hIcon = 0x7FFF0001;  // no icon: refused
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &d));
    gdi::DeleteObject(colour);
    gdi::DeleteObject(bits);
}

TEST_F(Tray, IconsGoWithTheirWindowAndWindowlessOnesAtTheFirstInput) {
    ASSERT_TRUE(Add(1, 3));
    NOTIFYICONDATAW d = Record(9);
    d.hWnd = 0;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
    EXPECT_EQ(TrayIcons().size(), 2u);
    EXPECT_TRUE(ClickTrayIcon(0, 9, 0, false));
    EXPECT_EQ(TrayIcons().size(), 1u);
    desktop::DestroyWindow(hwnd);
    EXPECT_TRUE(TrayIcons().empty());
    d = Record(3);  // hwnd is gone
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d));
}

}  // namespace
