// Engine detection (CPUID, once at load) and the setting that overrides it.
#include "aes_engine.h"

#include <atomic>

namespace aes {
namespace {

Engine Detect() {
#if defined(PELLUM_AES_TABLE_ONLY) || !(defined(__x86_64__) || defined(__i386__))
    return Engine::Table;
#else
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("aes") || !__builtin_cpu_supports("ssse3")) return Engine::Table;
    // "avx2" is reported only when the system saves the 256-bit registers.
    if (__builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx2")) return Engine::Vaes;
    return Engine::AesNi;
#endif
}

const Engine kDetected = Detect();
std::atomic<Engine> gActive{kDetected};

}  // namespace

Engine DetectedEngine() { return kDetected; }

Engine ActiveEngine() { return gActive.load(std::memory_order_relaxed); }

void UseTableCipher(bool on) { gActive.store(on ? Engine::Table : kDetected, std::memory_order_relaxed); }

bool SelectEngine(Engine engine) {
    if (static_cast<int>(engine) > static_cast<int>(kDetected)) return false;
    gActive.store(engine, std::memory_order_relaxed);
    return true;
}

}  // namespace aes
