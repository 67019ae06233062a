// What both effect classes share: the superclass tail behind their data, the
// dispatch through it, new destination pictures and the common descriptor head.
#pragma once
#include <cstdint>

#include "filter_contract/filter_contract.h"
#include "picture_lock/picture_lock.h"
#include "rbsdk/records.h"

namespace rotation {

// Status codes in the superclass's status word.
constexpr int32_t kStatusOK = 0;
constexpr int32_t kStatusBadSource = 2;
constexpr int32_t kStatusNoDestination = 3;

constexpr int32_t kWeightCopy = 2;
constexpr int32_t kWeightResample = 4;

// The tail before `self`'s data for the class `def`; null before layout.
imagefilter::FilterTail* TailOf(const ClassDefinition& def, HostObject self);
void SetStatus(imagefilter::FilterTail* tail, int32_t status);

// Fills the nine common fields from the tail and the locks.
void FillHead(imagefilter::WorkHeader& head, const imagefilter::FilterTail* tail, int32_t columns, int32_t rows,
              const pellum::PictureLock& source, const pellum::PictureLock& destination);

// Runs the worker through the superclass's dispatcher (on this thread when
// it has none).
void Dispatch(const imagefilter::FilterTail* tail, void* descriptor, imagefilter::RowWorker worker, int32_t weight);

}  // namespace rotation
