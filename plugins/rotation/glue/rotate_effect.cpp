// RotateEffect: Apply (fast paths and resampling) and CalculateDestinationSize.
#include <cstring>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/effect_work.h"
#include "core/rotation_geometry.h"
#include "glue/effect_classes.h"
#include "glue/effect_support.h"

namespace rotation {

extern ClassDefinition gRotateClass;
ClassDefinition* RotateClass();

namespace {

using bridge::Fn;
using pellum::PictureLock;

HostPicture ApplyTurn(HostObject self, HostPicture source, double angle, uint32_t backColor, int32_t method) {
    imagefilter::FilterTail* tail = TailOf(*RotateClass(), self);
    SetStatus(tail, kStatusOK);
    auto normal = NormaliseAngle(angle);
    if (!normal) {  // not finite: no angle to turn by
        SetStatus(tail, kStatusBadSource);
        return nullptr;
    }
    angle = *normal;
    if (angle == 0) {
        if (!source || !pellum::Entries().lockObject) return nullptr;
        pellum::Entries().lockObject(source);
        return source;
    }
    PictureLock in;
    if (!source || !in.Open(source)) {
        SetStatus(tail, kStatusBadSource);
        return nullptr;
    }
    if (in.header().biHeight <= 0) angle = -angle;  // top-down rows: the same turn as displayed
    if (in.header().biBitCount != 32) {
        SetStatus(tail, kStatusBadSource);
        return nullptr;
    }
    const int32_t W = in.width(), H = in.height();
    const bool right = angle == 90 || angle == 180 || angle == 270;
    RotateWork work{};
    Size size = TurnedSize(W, H, angle);
    if (!right) {
        const BoundingBox box = TurnedBox(W, H, angle);
        size = BoxSize(box);
        work.minX = box.minX, work.minY = box.minY, work.maxX = box.maxX, work.maxY = box.maxY;
        work.cosine = box.cosine, work.sine = box.sine;
    }
    HostPicture made = bridge::newPicture(size.width, size.height, 32);
    if (!made) {
        SetStatus(tail, kStatusNoDestination);
        return nullptr;
    }
    PictureLock out;
    if (!out.Open(made)) {
        SetStatus(tail, kStatusNoDestination);
        if (pellum::Entries().unlockObject) pellum::Entries().unlockObject(made);
        return nullptr;
    }
    FillHead(work.head, tail, size.width, size.height, in, out);
    work.angle = angle;
    work.sourceWidth = W;
    work.sourceHeight = H;
    work.backPixel = BackPixel(backColor);
    imagefilter::RowWorker worker = angle == 90    ? &Rotate90
                                    : angle == 180 ? &Rotate180
                                    : angle == 270 ? &Rotate270
                                    : method == 1  ? &RotateBilinear
                                                   : &RotateNearest;
    Dispatch(tail, &work, worker, right ? kWeightCopy : kWeightResample);
    return made;
}

void CalculateDestinationSize(HostObject, int32_t sourceWidth, int32_t sourceHeight, double angle,
                              int32_t* destinationWidth, int32_t* destinationHeight) {
    auto normal = NormaliseAngle(angle);
    const Size size = normal ? TurnedSize(sourceWidth, sourceHeight, *normal) : Size{0, 0};
    if (destinationWidth) *destinationWidth = size.width;
    if (destinationHeight) *destinationHeight = size.height;
}

MethodDefinition gMethods[] = {
    {Fn(&ApplyTurn), nullptr, "Apply(source as Picture,angle as Double,backColor as Color,method as Integer) as Picture", 0},
    {Fn(&CalculateDestinationSize), nullptr,
     "CalculateDestinationSize(sourceWidth as Integer,sourceHeight as Integer,angle as double,ByRef destinationWidth as "
     "Integer,ByRef destinationHeight as Integer)",
     0},
};

}  // namespace

ClassDefinition gRotateClass = bridge::MakeClassDefinition({
    .name = "RotateEffect",
    .superName = "MPImageFilter",
    .dataSize = 4,
    .methods = gMethods,
    .version = rbsdk::kShortClassRecordVersion,
});
ClassDefinition* RotateClass() { return &gRotateClass; }

}  // namespace rotation
