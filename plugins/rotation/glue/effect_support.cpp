// Shared pieces of the effect classes.
#include "glue/effect_support.h"

#include "bridge/registration.h"

namespace rotation {

imagefilter::FilterTail* TailOf(const ClassDefinition& def, HostObject self) {
    auto* own = bridge::InstanceData<char>(def, self);
    return own ? imagefilter::TailBefore(own) : nullptr;
}

void SetStatus(imagefilter::FilterTail* tail, int32_t status) {
    if (tail) tail->status = status;
}

void FillHead(imagefilter::WorkHeader& head, const imagefilter::FilterTail* tail, int32_t columns, int32_t rows,
              const pellum::PictureLock& source, const pellum::PictureLock& destination) {
    head.columns = columns;
    head.rows = rows;
    head.rowsDone = 0;
    head.contextA = tail ? tail->contextA : 0;
    head.contextB = tail ? tail->contextB : 0;
    head.sourcePixels = source.pixels();
    head.destinationPixels = destination.pixels();
    head.sourceStride = source.stride();
    head.destinationStride = destination.stride();
}

void Dispatch(const imagefilter::FilterTail* tail, void* descriptor, imagefilter::RowWorker worker, int32_t weight) {
    imagefilter::Dispatcher dispatcher = tail ? tail->dispatcher : nullptr;
    if (dispatcher) {
        dispatcher(descriptor, worker, weight);
        return;
    }
    imagefilter::RangeRecord all{0, static_cast<imagefilter::WorkHeader*>(descriptor)->rows, descriptor};
    worker(&all);
}

}  // namespace rotation
