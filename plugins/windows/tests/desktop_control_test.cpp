// The desktop control socket: `rbhost run --desktop-control PATH` with the
// screen and taskbar options, driven by `rbhost desktop PATH VERB ...`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "rbtest/rbhost_command.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for `marker` in the file, at most 60 s (sanitizer builds start slowly).
bool WaitFor(const fs::path& p, const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Slurp(p).find(marker) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(DesktopControl, VerbsOverTheSocketReachTheRunningProgram) {
    const fs::path dir = fs::temp_directory_path() / ("rb_desktop_control_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string build = std::getenv("RB_BUILD_DIR"), source = std::getenv("RB_SOURCE_DIR");
    const fs::path sock = dir / "desktop.sock", out = dir / "out.txt";
    const std::string run = build + "/bin/rbhost run --screen 800x600 --taskbar top:40,ontop --desktop-control " +
                            sock.string() + " --plugins " + build + "/plugins " + source +
                            "/plugins/windows/tests/desktop_control.rbs > " + out.string() + " 2>&1 &";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_TRUE(WaitFor(out, "ready\n")) << Slurp(out);
    const auto icons = rbtest::RunRbhost("desktop " + sock.string() + " TrayIcons");
    ASSERT_EQ(icons.status, 0) << icons.out;
    // 800 wide, a 40-pixel top taskbar: the first icon 80 from the right, centred across the bar.
    EXPECT_NE(icons.out.find("\"id\":3,\"callback\":21332,\"version\":3,\"tip\":\"controlled\",\"rect\":[720,12,736,28]"),
              std::string::npos)
        << icons.out;
    const size_t w = icons.out.find("\"window\":");
    ASSERT_NE(w, std::string::npos);
    const std::string window = icons.out.substr(w + 9, icons.out.find(',', w) - w - 9);
    EXPECT_EQ(rbtest::RunRbhost("desktop " + sock.string() + " Nope").status, 1);
    const auto click = rbtest::RunRbhost("desktop " + sock.string() + " ClickTrayIcon " + window + " 3 0 false");
    EXPECT_EQ(click.out, "{\"ok\":true,\"result\":true}\n");
    ASSERT_TRUE(WaitFor(out, "selected 3 at 728,20")) << Slurp(out);
    const fs::path shot = dir / "shot.png";
    const auto picture = rbtest::RunRbhost("desktop " + sock.string() + " Screenshot " + shot.string());
    EXPECT_EQ(picture.out, "{\"ok\":true,\"result\":true}\n");
    std::ifstream png(shot, std::ios::binary);
    char header[24] = {};
    png.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    EXPECT_EQ((uint8_t(header[18]) << 8) | uint8_t(header[19]), 800);  // the width in the IHDR chunk
    EXPECT_EQ(rbtest::RunRbhost("desktop " + sock.string() + " KeySelectTrayIcon " + window + " 3").status, 0);
    ASSERT_TRUE(WaitFor(out, "key selected 3")) << Slurp(out);
    // The program ends on its own and takes its socket with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::exists(sock) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(sock));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
