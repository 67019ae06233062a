// Failing a fuzz invariant: abort so libFuzzer keeps the input.
#pragma once
#include <cstdio>
#include <cstdlib>

inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
