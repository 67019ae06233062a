// The routines' machine code is written into a page of its own, mapped low,
// and the page is made read-only and executable before anything calls it.
#include "core/routines.h"

#include <sys/mman.h>

#include <cstring>

namespace maincore {
namespace {

[[maybe_unused]] constexpr uintptr_t kLowLimit = 0x80000000u;

#if defined(__x86_64__)
// System V: the third argument arrives in edx, results leave in eax.
constexpr unsigned char kReturnThirdCode[] = {0x89, 0xD0, 0xC3};  // mov eax, edx; ret
constexpr unsigned char kReturnZeroCode[] = {0x31, 0xC0, 0xC3};   // xor eax, eax; ret
#endif

LowRoutines Place() {
    LowRoutines r;
#if defined(__x86_64__) && defined(MAP_32BIT)
    const size_t page = 4096;
    void* p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) return r;
    if (reinterpret_cast<uintptr_t>(p) + page > kLowLimit) {
        munmap(p, page);
        return r;
    }
    auto* code = static_cast<unsigned char*>(p);
    std::memcpy(code, kReturnThirdCode, sizeof kReturnThirdCode);
    std::memcpy(code + 16, kReturnZeroCode, sizeof kReturnZeroCode);
    if (mprotect(p, page, PROT_READ | PROT_EXEC) != 0) {
        munmap(p, page);
        return r;
    }
    r.returnThird = reinterpret_cast<ThreeArgRoutine>(code);
    r.returnZero = reinterpret_cast<ThreeArgRoutine>(code + 16);
#endif
    return r;
}

}  // namespace

const LowRoutines& RoutinesInLowMemory() {
    static const LowRoutines routines = Place();
    return routines;
}

int32_t ReturnThird(int32_t, int32_t, int32_t third) { return third; }
int32_t ReturnZero(int32_t, int32_t, int32_t) { return 0; }

}  // namespace maincore
