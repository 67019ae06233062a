// Two tiny callable routines whose addresses fit a 32-bit host Integer:
// one takes three 32-bit arguments and returns the third, the other takes
// three and returns 0. Host code hands these addresses to callers that want
// a routine of that shape. Core: no host types.
#pragma once
#include <cstdint>

namespace maincore {

using ThreeArgRoutine = int32_t (*)(int32_t, int32_t, int32_t);

struct LowRoutines {
    ThreeArgRoutine returnThird = nullptr;
    ThreeArgRoutine returnZero = nullptr;
};

// The routines, placed once per process in an executable page below 2 GiB.
// Both are null where no such page can be had or the machine's code is not
// known here; a caller then reports no address rather than one cut to 32 bits.
const LowRoutines& RoutinesInLowMemory();

// The same routines as ordinary functions, for comparison in tests.
int32_t ReturnThird(int32_t, int32_t, int32_t third);
int32_t ReturnZero(int32_t, int32_t, int32_t);

}  // namespace maincore
