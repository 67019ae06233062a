// Libraries the engine binds on first use instead of at load. Every host
// program loads the engine, and FFmpeg and libcurl bring some 150 libraries
// with them: binding those at start cost each run more than 20 ms before its
// first line. A call whose library is missing gives the failure it already
// reports (no decoder, no memory, an error code), with one line on stderr.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace mtb::lazy {

inline void* Open(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

inline void* Symbol(void* library, const char* soname, const char* name) {
    void* symbol = library ? dlsym(library, name) : nullptr;
    if (!symbol) std::fprintf(stderr, "movietoolbox: %s from %s is not available: %s\n", name, soname, dlerror());
    return symbol;
}

}  // namespace mtb::lazy

// Defines `name` (declared by the library's header) as a call through the
// symbol found in `library` (an expression giving the dlopen handle) on first
// use; `failure` is what it gives without one. Hidden, so the library's own
// dependents keep binding to each other.
#define RB_LAZY_CALL(library, soname, ret, name, params, args, failure)                               \
    extern "C" __attribute__((visibility("hidden"))) ret name params {                                \
        static const auto real = reinterpret_cast<decltype(&::name)>(mtb::lazy::Symbol(library, soname, #name)); \
        if (!real) return failure;                                                                    \
        return real args;                                                                             \
    }
