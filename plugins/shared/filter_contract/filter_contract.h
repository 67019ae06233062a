// What MPImageFilter and the picture effects agree on: the six-word tail of
// MPImageFilter's instance data (directly before a subclass's own data), the
// common head of every work descriptor, the range records a row worker gets
// and the dispatcher's signature. Header only; no host types.
#pragma once
#include <cstdint>

namespace imagefilter {

struct RangeRecord {
    int32_t firstRow;
    int32_t endRow;  // exclusive
    void* descriptor;
};

// Processes rows firstRow to endRow - 1 of the descriptor; returns 0.
using RowWorker = int32_t (*)(RangeRecord* range);

// Runs `worker` over rows 0 to rows - 1 of the descriptor (a WorkHeader
// first) exactly once; returns when every row is done. weight: 2 for plain
// copies, 4 for resampling; heavier work is cut into more ranges.
using Dispatcher = void (*)(void* descriptor, RowWorker worker, int32_t weight);

// The tail of MPImageFilter's instance data. The dispatcher word holds a
// native address, so it is pointer-sized; the others are 32-bit. Packed to 4
// bytes so the tail is 28 bytes and ends where the subclass's data begins.
#pragma pack(push, 4)
struct FilterTail {
    Dispatcher dispatcher;  // word 0
    uint32_t reserved1;     // word 1
    uint32_t reserved2;     // word 2
    uint32_t contextA;      // word 3: the threads the dispatcher may use
    int32_t status;         // word 4
    uint32_t contextB;      // word 5: not used yet
};
#pragma pack(pop)
static_assert(sizeof(FilterTail) == 28);

// The tail that lies right before a subclass's own instance data.
inline FilterTail* TailBefore(void* subclassData) {
    return reinterpret_cast<FilterTail*>(static_cast<char*>(subclassData) - sizeof(FilterTail));
}

// The nine fields every work descriptor starts with.
struct WorkHeader {
    int32_t columns;
    int32_t rows;
    int32_t rowsDone;  // incremented atomically by workers that count rows
    uint32_t contextA;
    uint32_t contextB;
    const uint8_t* sourcePixels;
    uint8_t* destinationPixels;
    uint32_t sourceStride;
    uint32_t destinationStride;
};

}  // namespace imagefilter
