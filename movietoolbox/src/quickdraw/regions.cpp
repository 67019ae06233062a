#include "quickdraw/regions.h"

#include <algorithm>
#include <cstring>

#include "quickdraw/gworld.h"

namespace mtb::qd {
namespace {

int16_t Get16(const uint8_t* p) { return int16_t(p[0] << 8 | p[1]); }
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(uint16_t(v) >> 8));
    out.push_back(uint8_t(v));
}

// Symmetric difference of two sorted lists of boundaries.
std::vector<int> Xor(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> out;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

bool Store(RgnHandle rgn, const std::vector<uint8_t>& bytes) {
    if (!rgn || !IsLiveHandle(rgn)) return false;
    SetHandleSize(rgn, Size(bytes.size()));
    if (GetHandleSize(rgn) != Size(bytes.size())) return false;
    std::memcpy(*rgn, bytes.data(), bytes.size());
    return true;
}

std::vector<uint8_t> RectBytes(const Rect& r) {
    std::vector<uint8_t> out;
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    Put16(out, 10);
    for (int v : {int(r.top), int(r.left), int(r.bottom), int(r.right)}) Put16(out, empty ? 0 : v);
    return out;
}

}  // namespace

bool RasteriseRegion(RgnHandle rgn, RegionMask* mask) {
    *mask = RegionMask{};
    if (!rgn || !IsLiveHandle(rgn)) return false;
    const Size n = GetHandleSize(rgn);
    if (n < 10) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*rgn);
    const int size = uint16_t(Get16(p));
    if (size < 10 || size > n) return false;
    Rect b{Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8)};
    if (b.right <= b.left || b.bottom <= b.top) return true;  // empty
    mask->bounds = b;
    mask->width = b.right - b.left;
    mask->height = b.bottom - b.top;
    mask->bits.assign(size_t(mask->width) * size_t(mask->height), size == 10 ? 1 : 0);
    if (size == 10) return true;
    std::vector<int> current;
    int y = b.top;
    const uint8_t* q = p + 10;
    const uint8_t* end = p + size;
    auto fillTo = [&](int until) {
        for (; y < until && y < b.bottom; ++y) {
            if (y < b.top) continue;
            uint8_t* row = mask->bits.data() + size_t(y - b.top) * size_t(mask->width);
            for (size_t i = 0; i + 1 < current.size(); i += 2) {
                const int from = std::max<int>(current[i], b.left), to = std::min<int>(current[i + 1], b.right);
                for (int x = from; x < to; ++x) row[x - b.left] = 1;
            }
        }
    };
    while (end - q >= 2) {
        const int line = Get16(q);
        q += 2;
        if (line == 0x7FFF) break;
        std::vector<int> points;
        for (;;) {
            if (end - q < 2) return false;
            const int x = Get16(q);
            q += 2;
            if (x == 0x7FFF) break;
            points.push_back(x);
        }
        std::sort(points.begin(), points.end());
        fillTo(line);
        if (line > y) y = line;
        current = Xor(current, points);
    }
    fillTo(b.bottom);
    return true;
}

OSErr StoreRegion(const RegionMask& mask, RgnHandle rgn) {
    // The bounding box of the set pixels first.
    int top = mask.height, bottom = -1, left = mask.width, right = -1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.bits[size_t(y) * size_t(mask.width) + size_t(x)]) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    if (bottom < 0) return Store(rgn, RectBytes(Rect{0, 0, 0, 0})) ? noErr : memFullErr;
    const Rect box{int16_t(mask.bounds.top + top), int16_t(mask.bounds.left + left),
                   int16_t(mask.bounds.top + bottom + 1), int16_t(mask.bounds.left + right + 1)};
    std::vector<uint8_t> out(10);
    std::vector<int> previous;
    bool rectangular = true;
    std::vector<int> firstRow;
    for (int y = top; y <= bottom + 1; ++y) {
        std::vector<int> row;
        if (y <= bottom) {
            const uint8_t* r = mask.bits.data() + size_t(y) * size_t(mask.width);
            for (int x = 0; x < mask.width; ++x) {
                const bool in = r[x], before = x > 0 && r[x - 1];
                if (in != before) row.push_back(mask.bounds.left + x);
            }
            if (mask.width > 0 && r[mask.width - 1]) row.push_back(mask.bounds.left + mask.width);
            if (y == top) firstRow = row;
            else if (row != firstRow) rectangular = false;
        }
        const std::vector<int> change = Xor(previous, row);
        if (!change.empty()) {
            Put16(out, mask.bounds.top + y);
            for (int x : change) Put16(out, x);
            Put16(out, 0x7FFF);
        }
        previous = std::move(row);
        if (out.size() > 0x7FF0) return rgnTooBigErr;
    }
    Put16(out, 0x7FFF);
    if (rectangular && firstRow.size() == 2) out.resize(10);
    const size_t size = out.size();
    out[0] = uint8_t(size >> 8), out[1] = uint8_t(size);
    const int v[4] = {box.top, box.left, box.bottom, box.right};
    for (int i = 0; i < 4; ++i) out[2 + 2 * i] = uint8_t(uint16_t(v[i]) >> 8), out[3 + 2 * i] = uint8_t(v[i]);
    return Store(rgn, out) ? noErr : memFullErr;
}

}  // namespace mtb::qd

using namespace mtb::qd;

extern "C" {

RgnHandle NewRgn(void) {
    RgnHandle h = NewHandleClear(10);
    if (h) (*h)[1] = 10;
    return h;
}
void DisposeRgn(RgnHandle rgn) {
    if (rgn) DisposeHandle(rgn);
}
void SetEmptyRgn(RgnHandle rgn) { Store(rgn, RectBytes(Rect{0, 0, 0, 0})); }
void RectRgn(RgnHandle rgn, const Rect* r) {
    if (r) Store(rgn, RectBytes(*r));
}
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Store(rgn, RectBytes(Rect{top, left, bottom, right}));
}
void CopyRgn(RgnHandle from, RgnHandle to) {
    if (!from || !mtb::IsLiveHandle(from) || from == to) return;
    const Size n = GetHandleSize(from);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*from), reinterpret_cast<uint8_t*>(*from) + n);
    Store(to, bytes);
}
Boolean EmptyRgn(RgnHandle rgn) {
    Rect b;
    GetRegionBounds(rgn, &b);
    return b.right <= b.left || b.bottom <= b.top;
}
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    Rect b{0, 0, 0, 0};
    if (rgn && mtb::IsLiveHandle(rgn) && GetHandleSize(rgn) >= 10) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*rgn);
        b = Rect{Get16(p + 2), Get16(p + 4), Get16(p + 6), Get16(p + 8)};
    }
    if (bounds) *bounds = b;
    return bounds;
}
Boolean PtInRgn(int16_t h, int16_t v, RgnHandle rgn) {
    RegionMask m;
    return RasteriseRegion(rgn, &m) && m.Contains(h, v);
}
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
    RegionMask m;
    if (!RasteriseRegion(rgn, &m) || m.bits.empty()) return;
    m.bounds.top = int16_t(m.bounds.top + dv), m.bounds.bottom = int16_t(m.bounds.bottom + dv);
    m.bounds.left = int16_t(m.bounds.left + dh), m.bounds.right = int16_t(m.bounds.right + dh);
    StoreRegion(m, rgn);
}

OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bits) {
    auto w = FromBitMap(bits);
    if (!w || !rgn) return mtb::paramErr;
    RegionMask m;
    m.bounds = w->bounds;
    m.width = w->width;
    m.height = w->height;
    m.bits.resize(size_t(m.width) * size_t(m.height));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const uint32_t p = w->Get(x, y);
            m.bits[size_t(y) * size_t(m.width) + size_t(x)] = (p & 0xFFFFFF) != 0xFFFFFF;
        }
    return StoreRegion(m, rgn);
}

namespace {
void FillRgn(RgnHandle rgn, bool fore) {
    auto w = Current();
    RegionMask m;
    if (!w || !RasteriseRegion(rgn, &m)) return;
    const RGBColor& c = fore ? w->fore : w->back;
    const uint32_t argb = 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    for (int v = std::max(m.bounds.top, w->bounds.top); v < std::min(m.bounds.bottom, w->bounds.bottom); ++v)
        for (int h = std::max(m.bounds.left, w->bounds.left); h < std::min(m.bounds.right, w->bounds.right); ++h)
            if (m.Contains(h, v)) w->Put(h - w->bounds.left, v - w->bounds.top, argb, false);
}
}  // namespace

void PaintRgn(RgnHandle rgn) { FillRgn(rgn, true); }
void EraseRgn(RgnHandle rgn) { FillRgn(rgn, false); }

}  // extern "C"
