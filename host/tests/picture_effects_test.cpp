// The picture libraries through the host in every storage of its pictures
// (DIB section or packed DIB, bottom-up or top-down): turns, mirrors, the
// NTSC filter and the trim land every pixel where it is displayed, and a
// resampled turn gives the same pixels whichever DIB holds the rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "rbhost/runtime.h"

namespace {

using rbhost::Value;

struct Storage {
    bool topDown, packed;
};
const Storage kStorages[] = {{false, false}, {true, false}, {false, true}, {true, true}};
constexpr int32_t W = 7, H = 5;

uint32_t Distinct(int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40; }

class Host {
public:
    explicit Host(Storage s) {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        o.topDownPictures = s.topDown;
        o.packedPictures = s.packed;
        rt_ = std::make_unique<rbhost::Runtime>(o);
        for (const char* lib : {"MPImageFilter", "PellumRotation", "PellumFilters"}) rt_->loadPlugin(lib);
    }
    rbhost::Runtime& rt() { return *rt_; }
    Value Picture(int32_t w, int32_t h, uint32_t (*color)(int32_t, int32_t)) {
        Value p = rt_->newObject("Picture", {Value::Integer(w), Value::Integer(h), Value::Integer(32)});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                std::vector<Value> at{Value::Integer(x), Value::Integer(y)};
                rt_->callSetter(p, "Pixel", at, Value::Color(color(x, y)));
            }
        return p;
    }
    int32_t Width(const Value& p) { return rt_->getProperty(p, "Width").asInteger(); }
    int32_t Height(const Value& p) { return rt_->getProperty(p, "Height").asInteger(); }
    uint32_t Pixel(const Value& p, int32_t x, int32_t y) {
        return rt_->callMethod(p, "Pixel", {Value::Integer(x), Value::Integer(y)}).asColor();
    }
    std::vector<uint32_t> All(const Value& p) {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < Height(p); ++y)
            for (int32_t x = 0; x < Width(p); ++x) v.push_back(Pixel(p, x, y));
        return v;
    }

private:
    std::unique_ptr<rbhost::Runtime> rt_;
};

std::string Name(Storage s) {
    return std::string(s.packed ? "packed" : "section") + (s.topDown ? " top-down" : " bottom-up");
}

// Where each result pixel comes from in the 7x5 source, as displayed.
struct Mapping {
    const char* name;
    int32_t width, height;
    std::pair<int32_t, int32_t> (*from)(int32_t x, int32_t y);
};
const Mapping kMappings[] = {
    {"turn 90", H, W, [](int32_t x, int32_t y) { return std::pair{W - 1 - y, x}; }},
    {"turn 180", W, H, [](int32_t x, int32_t y) { return std::pair{W - 1 - x, H - 1 - y}; }},
    {"turn 270", H, W, [](int32_t x, int32_t y) { return std::pair{y, H - 1 - x}; }},
    {"ApplyHorizontal", W, H, [](int32_t x, int32_t y) { return std::pair{W - 1 - x, y}; }},
    {"ApplyVertical", W, H, [](int32_t x, int32_t y) { return std::pair{x, H - 1 - y}; }},
    {"ApplyBoth", W, H, [](int32_t x, int32_t y) { return std::pair{W - 1 - x, H - 1 - y}; }},
};

Value Effect(Host& host, const Value& pic, const std::string& name) {
    if (name.rfind("turn ", 0) == 0) {
        Value turn = host.rt().newObject("RotateEffect");
        return host.rt().callMethod(turn, "Apply", {pic, Value::Double(std::stod(name.substr(5))), Value::Color(0),
                                                    Value::Integer(0)});
    }
    Value flip = host.rt().newObject("FlipEffect");
    return host.rt().callMethod(flip, name, {pic});
}

TEST(PictureEffects, EveryStorageKeepsDisplayedPositions) {
    for (Storage s : kStorages) {
        Host host(s);
        Value pic = host.Picture(W, H, Distinct);
        for (const Mapping& m : kMappings) {
            // Top-down pictures turn by the negated angle, which no straight
            // copy serves: their turns resample (pinned by a golden program).
            if (s.topDown && std::string(m.name).rfind("turn ", 0) == 0) continue;
            Value made = Effect(host, pic, m.name);
            ASSERT_FALSE(made.isNil()) << Name(s) << " " << m.name;
            ASSERT_EQ(host.Width(made), m.width) << Name(s) << " " << m.name;
            ASSERT_EQ(host.Height(made), m.height) << Name(s) << " " << m.name;
            for (int32_t y = 0; y < m.height; ++y)
                for (int32_t x = 0; x < m.width; ++x) {
                    auto [fx, fy] = m.from(x, y);
                    ASSERT_EQ(host.Pixel(made, x, y), Distinct(fx, fy))
                        << Name(s) << " " << m.name << " at " << x << "," << y;
                }
        }
    }
}

// A picture that is black but for a frame of white two pixels wide, with a
// few bright and dark colours the NTSC clamp changes.
uint32_t Framed(int32_t x, int32_t y) {
    if (x < 2 || y < 2 || x >= W + 2 || y >= H + 2) return 0xFFFFFF;
    return (x + y) % 2 ? 0xFF0508 : uint32_t(x * 30) << 8;
}

TEST(PictureEffects, ResultsAreTheSameInEveryStorage) {
    std::vector<std::vector<uint32_t>> first, byRowOrder[2];
    for (Storage s : kStorages) {
        Host host(s);
        Value pic = host.Picture(W + 4, H + 4, Framed);
        Value turn = host.rt().newObject("RotateEffect");
        std::vector<std::vector<uint32_t>> results;
        for (int32_t method : {0, 1})
            results.push_back(host.All(host.rt().callMethod(
                turn, "Apply", {pic, Value::Double(30), Value::Color(0x102030), Value::Integer(method)})));
        Value trimmed = host.rt().callGlobal("TrimPicture", {pic, Value::Color(0xFFFFFF), Value::Integer(1), Value()});
        ASSERT_FALSE(trimmed.isNil()) << Name(s);
        EXPECT_EQ(host.Width(trimmed), W + 2) << Name(s);
        EXPECT_EQ(host.Height(trimmed), H + 2) << Name(s);
        EXPECT_EQ(host.Pixel(trimmed, 1, 1), Framed(2, 2)) << Name(s);
        results.push_back(host.All(trimmed));
        Value clamped = host.rt().callGlobal("NTSCColorFilter", {pic, Value(), Value()});
        ASSERT_FALSE(clamped.isNil()) << Name(s);
        EXPECT_EQ(host.Pixel(clamped, 3, 2), 0xEB1010u) << Name(s);  // 0xFF0508 clamped to 16..235
        EXPECT_EQ(host.Pixel(clamped, 0, 0), 0xEBEBEBu) << Name(s);
        results.push_back(host.All(clamped));
        // Resampling walks the stored rows, so its grid is anchored at the
        // stored first row: section and packed agree for each row order, the
        // trim and the filter in every storage.
        auto& same = byRowOrder[s.topDown];
        if (same.empty()) same = results;
        else EXPECT_EQ(results, same) << Name(s);
        if (first.empty()) first = results;
        EXPECT_EQ(results[2], first[2]) << Name(s) << " trim";
        EXPECT_EQ(results[3], first[3]) << Name(s) << " NTSC";
    }
}

}  // namespace
