// Regions as bands: each band a run of rows [top, bottom) with the same sorted
// disjoint spans [left, right). Bands are kept coalesced (no two adjacent
// bands with equal spans), except possibly the last one while an OR append is
// still growing it; readers coalesce that tail first.
#include "platform/gdi/region.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/handles/handles.h"

namespace platform::gdi {
namespace {

namespace h = platform::handles;

using Span = std::pair<int32_t, int32_t>;
using Spans = std::vector<Span>;

struct Band {
    int32_t top;
    int32_t bottom;
    Spans spans;
};

struct Region {
    std::vector<Band> bands;
};

// One lock for every region: combinations touch two or three at once.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Region> Get(HRGN r) { return h::Find<Region>(r, h::Kind::Region); }

bool Mergeable(const Band& upper, const Band& lower) {
    return upper.bottom == lower.top && upper.spans == lower.spans;
}

void CoalesceTail(Region& r) {
    while (r.bands.size() >= 2 && Mergeable(r.bands[r.bands.size() - 2], r.bands.back())) {
        r.bands[r.bands.size() - 2].bottom = r.bands.back().bottom;
        r.bands.pop_back();
    }
}

void AppendBand(Region& r, Band band) {
    if (band.spans.empty() || band.top >= band.bottom) return;
    CoalesceTail(r);
    if (!r.bands.empty() && Mergeable(r.bands.back(), band)) {
        r.bands.back().bottom = band.bottom;
        return;
    }
    r.bands.push_back(std::move(band));
}

int Kind(const Region& r) {
    if (r.bands.empty()) return NULLREGION;
    const size_t n = r.bands.size();
    if (n == 1 && r.bands[0].spans.size() == 1) return SIMPLEREGION;
    if (n == 2 && r.bands[0].spans.size() == 1 && Mergeable(r.bands[0], r.bands[1])) return SIMPLEREGION;
    return COMPLEXREGION;
}

// Spans where op(inA, inB) holds, by a sweep over both lists' edges.
template <class Op>
Spans CombineSpans(const Spans& a, const Spans& b, Op op) {
    Spans out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    int32_t start = 0;
    bool inside = false;
    auto edgeA = [&] { return inA ? a[i].second : a[i].first; };
    auto edgeB = [&] { return inB ? b[j].second : b[j].first; };
    while (i < a.size() || j < b.size()) {
        int32_t x;
        if (j >= b.size() || (i < a.size() && edgeA() <= edgeB()))
            x = edgeA();
        else
            x = edgeB();
        // Every edge at x takes effect together.
        while (i < a.size() && edgeA() == x) {
            if (inA) ++i;
            inA = !inA;
        }
        while (j < b.size() && edgeB() == x) {
            if (inB) ++j;
            inB = !inB;
        }
        const bool now = op(inA, inB);
        if (now && !inside) start = x;
        if (!now && inside && x > start) {
            if (!out.empty() && out.back().second == start)
                out.back().second = x;
            else
                out.emplace_back(start, x);
        }
        inside = now;
    }
    return out;
}

template <class Op>
std::vector<Band> CombineBands(const std::vector<Band>& a, const std::vector<Band>& b, Op op) {
    std::vector<int32_t> ys;
    ys.reserve(2 * (a.size() + b.size()));
    for (const Band& x : a) ys.insert(ys.end(), {x.top, x.bottom});
    for (const Band& x : b) ys.insert(ys.end(), {x.top, x.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    const Spans none;
    size_t i = 0, j = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int32_t y0 = ys[k], y1 = ys[k + 1];
        while (i < a.size() && a[i].bottom <= y0) ++i;
        while (j < b.size() && b[j].bottom <= y0) ++j;
        const Spans& sa = (i < a.size() && a[i].top <= y0) ? a[i].spans : none;
        const Spans& sb = (j < b.size() && b[j].top <= y0) ? b[j].spans : none;
        AppendBand(out, Band{y0, y1, CombineSpans(sa, sb, op)});
    }
    CoalesceTail(out);
    return std::move(out.bands);
}

// OR of `b` onto `a` without a rebuild when b lies after a's last band, or is
// one rectangle right of the last band's spans on the same rows.
bool AppendOr(Region& a, const Region& b) {
    if (b.bands.empty()) return true;
    if (a.bands.empty() || b.bands.front().top >= a.bands.back().bottom) {
        for (const Band& band : b.bands) AppendBand(a, band);
        return true;
    }
    Band& last = a.bands.back();
    if (b.bands.size() == 1 && b.bands[0].spans.size() == 1 && b.bands[0].top == last.top &&
        b.bands[0].bottom == last.bottom) {
        const Span s = b.bands[0].spans[0];
        if (s.first > last.spans.back().second) {
            last.spans.push_back(s);
            return true;
        }
        if (s.first == last.spans.back().second) {
            last.spans.back().second = s.second;
            return true;
        }
    }
    return false;
}

}  // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    auto r = std::make_shared<Region>();
    if (left < right && top < bottom) r->bands.push_back(Band{top, bottom, {{left, right}}});
    return h::Issue(h::Kind::Region, std::move(r));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto d = Get(dest);
    auto ra = Get(a);
    auto rb = mode == RGN_COPY ? ra : Get(b);
    if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    std::lock_guard<std::mutex> guard(Lock());
    if (mode == RGN_COPY) {
        if (d != ra) d->bands = ra->bands;
        CoalesceTail(*d);
        return Kind(*d);
    }
    if (mode == RGN_OR && d == ra && d != rb && AppendOr(*d, *rb)) return Kind(*d);
    CoalesceTail(*ra);
    CoalesceTail(*rb);
    std::vector<Band> result;
    switch (mode) {
        case RGN_AND: result = CombineBands(ra->bands, rb->bands, [](bool x, bool y) { return x && y; }); break;
        case RGN_OR: result = CombineBands(ra->bands, rb->bands, [](bool x, bool y) { return x || y; }); break;
        case RGN_XOR: result = CombineBands(ra->bands, rb->bands, [](bool x, bool y) { return x != y; }); break;
        default: result = CombineBands(ra->bands, rb->bands, [](bool x, bool y) { return x && !y; }); break;
    }
    d->bands = std::move(result);
    return Kind(*d);
}

int GetRgnBox(HRGN region, RECT* box) {
    auto r = Get(region);
    if (!r || !box) return RGN_ERROR;
    std::lock_guard<std::mutex> guard(Lock());
    CoalesceTail(*r);
    *box = RECT{0, 0, 0, 0};
    if (r->bands.empty()) return NULLREGION;
    box->top = r->bands.front().top;
    box->bottom = r->bands.back().bottom;
    box->left = INT32_MAX;
    box->right = INT32_MIN;
    for (const Band& b : r->bands) {
        box->left = std::min(box->left, b.spans.front().first);
        box->right = std::max(box->right, b.spans.back().second);
    }
    return Kind(*r);
}

bool PtInRegion(HRGN region, int32_t x, int32_t y) {
    auto r = Get(region);
    if (!r) return false;
    std::lock_guard<std::mutex> guard(Lock());
    auto band = std::upper_bound(r->bands.begin(), r->bands.end(), y,
                                 [](int32_t v, const Band& b) { return v < b.bottom; });
    if (band == r->bands.end() || band->top > y) return false;
    auto span = std::upper_bound(band->spans.begin(), band->spans.end(), x,
                                 [](int32_t v, const Span& s) { return v < s.second; });
    return span != band->spans.end() && span->first <= x;
}

bool EqualRgn(HRGN a, HRGN b) {
    auto ra = Get(a), rb = Get(b);
    if (!ra || !rb) return false;
    std::lock_guard<std::mutex> guard(Lock());
    CoalesceTail(*ra);
    CoalesceTail(*rb);
    if (ra->bands.size() != rb->bands.size()) return false;
    for (size_t i = 0; i < ra->bands.size(); ++i) {
        const Band &x = ra->bands[i], &y = rb->bands[i];
        if (x.top != y.top || x.bottom != y.bottom || x.spans != y.spans) return false;
    }
    return true;
}

int OffsetRgn(HRGN region, int32_t dx, int32_t dy) {
    auto r = Get(region);
    if (!r) return RGN_ERROR;
    std::lock_guard<std::mutex> guard(Lock());
    for (Band& b : r->bands) {
        b.top += dy;
        b.bottom += dy;
        for (Span& s : b.spans) s.first += dx, s.second += dx;
    }
    CoalesceTail(*r);
    return Kind(*r);
}

bool RegionRectangles(HRGN region, std::vector<RECT>* out) {
    auto r = Get(region);
    if (!r || !out) return false;
    std::lock_guard<std::mutex> guard(Lock());
    CoalesceTail(*r);
    out->clear();
    for (const Band& b : r->bands)
        for (const Span& s : b.spans) out->push_back(RECT{s.first, b.top, s.second, b.bottom});
    return true;
}

HRGN DuplicateRegion(HRGN region) {
    auto r = Get(region);
    if (!r) return 0;
    auto copy = std::make_shared<Region>();
    {
        std::lock_guard<std::mutex> guard(Lock());
        CoalesceTail(*r);
        copy->bands = r->bands;
    }
    return h::Issue(h::Kind::Region, std::move(copy));
}

bool DeleteRegion(HRGN region) { return h::Close<Region>(region, h::Kind::Region) != nullptr; }

}  // namespace platform::gdi
