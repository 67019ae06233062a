// Window masks and colour profiles through rbhost, against peers: the mask
// of a PNG that ImageMagick draws, compared row by row with the runs
// computed from the pixels ImageMagick itself reads out of the same file;
// the colour profile found in private XDG data folders, and none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rbtest/rbhost_command.h"
#include "rbtest/run_command.h"

namespace {

namespace fs = std::filesystem;

class DesktopOracles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rb_desktop_oracle_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Program(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir;
};

using Runs = std::map<int, std::vector<std::pair<int, int>>>;

TEST_F(DesktopOracles, WindowMaskRowsAreTheRunsOfThePng) {
    if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string png = (dir / "mask.png").string();
    // A ring with a notch, on the key colour (white).
    ASSERT_EQ(std::system(("convert -size 61x37 xc:white +antialias -fill '#102030' -draw 'circle 30,18 30,1' "
                           "-fill white -draw 'circle 30,18 30,10' -draw 'rectangle 0,16 60,19' PNG24:" + png)
                              .c_str()),
              0);
    const std::string rgb = rbtest::CommandOutput("convert " + png + " -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), 61u * 37 * 3);
    Runs want;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61;) {
            auto key = [&](int i) {
                const unsigned char* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (y * 61 + i) * 3;
                return p[0] == 255 && p[1] == 255 && p[2] == 255;
            };
            while (x < 61 && key(x)) ++x;
            const int start = x;
            while (x < 61 && !key(x)) ++x;
            if (x > start) want[y].push_back({start, x});
        }
    const auto result = rbtest::RunRbhost(
        "run " + Program("mask.rbs", "#plugin \"ZPXWinPlugin\"\n"
                                     "Dim w As New Window\n"
                                     "Dim p As Picture = Picture.Open(GetFolderItem(\"" + png + "\"))\n"
                                     "Print Str(w.SetWindowMaskZPX(p, True, &cFFFFFF))\n"
                                     "Print Automation.WindowRegion(w.Handle)\n"));
    ASSERT_EQ(result.status, 0) << result.out;
    std::istringstream in(result.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "True");
    Runs got;
    int rects = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        int l, t, r, b;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << line;
        for (int y = t; y < b; ++y) got[y].push_back({l, r});
        ++rects;
    }
    EXPECT_EQ(got, want);
    EXPECT_LT(rects, 37 * 4);  // rows with equal runs share their rectangles
}

TEST_F(DesktopOracles, TheColourProfileComesFromTheXdgDataFolders) {
    const fs::path icc = dir / "data" / "color" / "icc";
    fs::create_directories(icc);
    char header[128] = {};
    header[3] = static_cast<char>(128);
    std::copy_n("RGB ", 4, header + 16);
    std::copy_n("acsp", 4, header + 36);
    std::ofstream(icc / "display-sRGB.icc", std::ios::binary).write(header, sizeof header);
    const std::string program = Program("profile.rbs",
                                        "#plugin \"ZPXWinPlugin\"\n"
                                        "Dim f As FolderItem = GetWindowsColorProfileZPX\n"
                                        "If f Is Nil Then\n  Print \"nil\"\nElse\n  Print f.NativePath\nEnd If\n");
    const std::string none = (dir / "none").string();
    auto run = [&](const std::string&) {
        return rbtest::RunRbhost("run " + program, false).out;
    };
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", none.c_str(), 1);
    EXPECT_EQ(run(""), (icc / "display-sRGB.icc").string() + "\n");
    setenv("XDG_DATA_HOME", none.c_str(), 1);
    EXPECT_EQ(run(""), "nil\n");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
}

TEST_F(DesktopOracles, AScreenshotShowsWindowsTheirRegionsTheTaskbarAndTheTrayIconWithAlpha) {
    if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string shot = (dir / "shot.png").string();
    const auto result = rbtest::RunRbhost("run " + std::string(std::getenv("RB_SOURCE_DIR")) +
                                          "/plugins/windows/tests/desktop_screenshot.rbs " + shot);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "True\n944 745\n");
    EXPECT_EQ(rbtest::CommandOutput("identify -format '%w %h' " + shot), "1024 768");
    // Blue at alpha 0x80 over the taskbar's grey: (s * a + d * (255 - a) + 127) / 255 per channel.
    auto blend = [](int s, int d) { return (s * 0x80 + d * (255 - 0x80) + 127) / 255; };
    char icon[8];
    std::snprintf(icon, sizeof icon, "%02X%02X%02X", blend(0x20, 0xC0), blend(0x50, 0xC0), blend(0xE0, 0xC0));
    struct Probe {
        int x, y;
        std::string colour, what;
    };
    const Probe probes[] = {
        {952, 753, icon, "the icon's centre, blended"},
        {944, 745, "C0C0C0", "the icon's transparent corner over the taskbar"},
        {235, 170, "E04020", "the ring window's surface"},
        {220, 170, "3A6EA5", "the desktop through the ring's hole"},
        {200, 150, "3A6EA5", "the desktop outside the ring"},
        {420, 320, "20A040", "the plain window's drawing"},
        {500, 450, "FFFFFF", "the plain window's white surface"},
        {10, 760, "C0C0C0", "the taskbar"},
        {800, 700, "FFFFE1", "the balloon"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(rbtest::CommandOutput("convert " + shot + " -format '%[hex:p{" + std::to_string(p.x) + "," +
                                        std::to_string(p.y) + "}]' info:"),
                  p.colour)
            << p.what;
}

TEST_F(DesktopOracles, ATrayIconFromAnIcoFileShowsItsPixels) {
    if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string ico = (dir / "tray.ico").string(), shot = (dir / "tray.png").string();
    // Opaque orange with a transparent left half, at 16 and 32 pixels.
    ASSERT_EQ(std::system(("convert -size 32x32 xc:none -fill '#FF8000' -draw 'rectangle 16,0 31,31' "
                           "-define icon:auto-resize=16,32 " + ico).c_str()),
              0);
    const auto result = rbtest::RunRbhost(
        "run " + Program("ico.rbs", "#plugin \"ZPXWinPlugin\"\n"
                                    "Dim w As New Window\n"
                                    "Dim t As New WindowsSystemTrayZPX\n"
                                    "t.ID = 2\n"
                                    "Print Str(t.SetIconFile(GetFolderItem(\"" + ico + "\"), 0))\n"
                                    "Print Str(t.SetIconFile(GetFolderItem(\"" + ico + "\"), 1))\n"
                                    "Print Str(t.IconHandle)\n"
                                    "Print Str(t.SetIconFile(GetFolderItem(\"" + ico + "\"), 0))\n"
                                    "Call t.InstallEvent(w)\n"
                                    "Print Str(t.Add)\n"
                                    "Print Str(Automation.Screenshot(GetFolderItem(\"" + shot + "\")))\n"));
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "True\nFalse\n0\nTrue\nTrue\nTrue\n");  // index 1 of an icon file has no icon
    // The first icon's 16 x 16 square starts at (944, 745): its right half orange, its left the taskbar.
    EXPECT_EQ(rbtest::CommandOutput("convert " + shot + " -format '%[hex:p{955,750}]' info:"), "FF8000");
    EXPECT_EQ(rbtest::CommandOutput("convert " + shot + " -format '%[hex:p{947,750}]' info:"), "C0C0C0");
}

}  // namespace
