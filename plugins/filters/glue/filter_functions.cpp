// NTSCColorFilter and TrimPicture: the picture locks, the progress routine of
// an IProgressHandler and the global-method table.
#include "glue/filter_functions.h"

#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/picture_filters.h"
#include "picture_lock/picture_lock.h"

namespace filters {
namespace {

using bridge::Fn;
using pellum::PictureLock;

// The host code's OnProgress, called with (object, current, total); its
// Boolean result is ignored, so a report cannot stop the work.
Progress ProgressOf(HostObject handler) {
    if (!handler) return nullptr;
    auto routine = reinterpret_cast<bool (*)(HostObject, int32_t, int32_t)>(
        bridge::GetInterfaceRoutine(handler, "IProgressHandler", "OnProgress"));
    if (!routine) return nullptr;
    return [handler, routine](int32_t current, int32_t total) { routine(handler, current, total); };
}

bool UsableDepth(int32_t bits) { return bits == 24 || bits == 32; }

Rows RowsOf(const PictureLock& lock) {
    return Rows{lock.pixels(), lock.stride(), lock.width(), lock.height(), lock.header().biBitCount / 8};
}

// A new picture at the source's depth, opened; nil (nothing held) when either fails.
HostPicture MakeDestination(int32_t width, int32_t height, int32_t depth, PictureLock& lock) {
    HostPicture made = bridge::newPicture(width, height, depth);
    if (made && !lock.Open(made)) {
        if (pellum::Entries().unlockObject) pellum::Entries().unlockObject(made);
        return nullptr;
    }
    return made;
}

HostPicture Finish(PictureLock& source, PictureLock& destination, const Progress& progress, HostPicture result,
                   int32_t height) {
    source.Close();
    destination.Close();
    if (progress) progress(height, height);
    return result;
}

HostPicture NTSCColorFilter(HostPicture p, HostPicture mask, HostObject handler) {
    const Progress progress = ProgressOf(handler);
    PictureLock in;
    if (!p || !in.Open(p)) return nullptr;
    const int32_t bits = in.header().biBitCount;
    if (!UsableDepth(bits)) return nullptr;
    PictureLock out;
    HostPicture made = MakeDestination(in.width(), in.height(), bits, out);
    if (!made) return nullptr;
    if (!mask) {
        NtscClamp(RowsOf(in), RowsOf(out), progress);
    } else {
        PictureLock weights;
        if (weights.Describe(mask)) {
            const PictureDescription& d = weights.description();
            // An unusable mask leaves the new picture as it was made.
            if (d.width >= in.width() && d.height >= in.height() && UsableDepth(d.depth) && weights.Complete() &&
                UsableDepth(weights.header().biBitCount))
                NtscClampMasked(RowsOf(in), RowsOf(weights), RowsOf(out), progress);
        }
    }
    return Finish(in, out, progress, made, in.height());
}

HostPicture TrimPicture(HostPicture src, uint32_t trimColor, int32_t edgePixelCount, HostObject handler) {
    const Progress progress = ProgressOf(handler);
    PictureLock in;
    if (!src || !in.Open(src)) return nullptr;
    const int32_t bits = in.header().biBitCount;
    if (!UsableDepth(bits)) return nullptr;
    Box box{};
    if (!TrimBox(RowsOf(in), trimColor, edgePixelCount, box, progress)) return nullptr;
    PictureLock out;
    HostPicture made = MakeDestination(box.right - box.left + 1, box.bottom - box.top + 1, bits, out);
    if (!made) return nullptr;
    CopyBox(RowsOf(in), box, RowsOf(out), progress);
    return Finish(in, out, progress, made, in.height());
}

MethodDefinition gMethods[] = {
    {Fn(&NTSCColorFilter), nullptr, "NTSCColorFilter(p as Picture,mask as Picture,progress as IProgressHandler) as Picture", 0},
    {Fn(&TrimPicture), nullptr,
     "TrimPicture(src as Picture,trimColor as Color,edgePixelCount as Integer,progress as IProgressHandler) as Picture", 0},
};

}  // namespace

void RegisterFilterFunctions() { bridge::RegisterGlobalMethods(gMethods); }

}  // namespace filters
