// Compiles GoogleTest's precompiled header once per build for every test
// binary to reuse (rb_add_gtest); the binary itself runs no test.
#include <gtest/gtest.h>
