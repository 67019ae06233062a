#include <gtest/gtest.h>
TEST(StringsHost, Placeholder) {}
