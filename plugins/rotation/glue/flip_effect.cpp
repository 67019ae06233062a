// FlipEffect: the three mirrors into a new picture and in place.
#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/effect_work.h"
#include "glue/effect_classes.h"
#include "glue/effect_support.h"

namespace rotation {

extern ClassDefinition gFlipClass;
extern ClassDefinition gRotateClass;

namespace {

using bridge::Fn;
using pellum::PictureLock;

enum class Mirror { Horizontal, Vertical, Both };

// Copies into a new picture when `copy`, else mirrors the source in place.
HostPicture Flip(HostObject self, HostPicture source, Mirror mirror, bool copy) {
    imagefilter::FilterTail* tail = TailOf(gFlipClass, self);
    SetStatus(tail, kStatusOK);
    PictureLock in;
    if (!source || !in.Open(source) || in.header().biBitCount != 32) {
        SetStatus(tail, kStatusBadSource);
        return nullptr;
    }
    const int32_t W = in.width(), H = in.height();
    HostPicture made = nullptr;
    PictureLock out;
    if (copy) {
        made = bridge::newPicture(W, H, 32);
        if (!made || !out.Open(made)) {
            if (made && pellum::Entries().unlockObject) pellum::Entries().unlockObject(made);
            SetStatus(tail, kStatusNoDestination);
            return nullptr;
        }
    }
    const PictureLock& target = copy ? out : in;
    FlipWork work{};
    const int32_t rows = mirror == Mirror::Horizontal ? H : (H + 1) / 2;
    FillHead(work.head, tail, W, rows, in, target);
    work.halfWidth = (W + 1) / 2;
    if (mirror != Mirror::Horizontal) work.height = H;
    imagefilter::RowWorker worker = mirror == Mirror::Horizontal ? &FlipHorizontal
                                    : mirror == Mirror::Vertical ? &FlipVertical
                                                                 : &FlipBoth;
    Dispatch(tail, &work, worker, kWeightCopy);
    return made;
}

template <Mirror M>
HostPicture ApplyCopy(HostObject self, HostPicture source) {
    return Flip(self, source, M, true);
}

template <Mirror M>
void ApplyInPlace(HostObject self, HostPicture source) {
    Flip(self, source, M, false);
}

MethodDefinition gMethods[] = {
    {Fn(&ApplyCopy<Mirror::Horizontal>), nullptr, "ApplyHorizontal(source as Picture) as Picture", 0},
    {Fn(&ApplyCopy<Mirror::Vertical>), nullptr, "ApplyVertical(source as Picture) as Picture", 0},
    {Fn(&ApplyCopy<Mirror::Both>), nullptr, "ApplyBoth(source as Picture) as Picture", 0},
    {Fn(&ApplyInPlace<Mirror::Horizontal>), nullptr, "ApplyInPlaceHorizontal(source as Picture)", 0},
    {Fn(&ApplyInPlace<Mirror::Vertical>), nullptr, "ApplyInPlaceVertical(source as Picture)", 0},
    {Fn(&ApplyInPlace<Mirror::Both>), nullptr, "ApplyInPlaceBoth(source as Picture)", 0},
};

}  // namespace

ClassDefinition gFlipClass = bridge::MakeClassDefinition({
    .name = "FlipEffect",
    .superName = "MPImageFilter",
    .dataSize = 4,
    .methods = gMethods,
    .version = rbsdk::kShortClassRecordVersion,
});

void RegisterEffectClasses() {
    bridge::RegisterPluginClass(&gFlipClass);
    bridge::RegisterPluginClass(&gRotateClass);
}

}  // namespace rotation
