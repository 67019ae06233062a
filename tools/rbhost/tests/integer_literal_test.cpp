// Integer literals read one way everywhere: the shared reading, the rbhost
// command's arguments and declaration defaults, over one table of cases.
#include "rbhost/integer_literal.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "internal.h"
#include "literals.h"

namespace rbhost {
namespace {

using Status = IntegerLiteral::Status;

struct Case {
    const char* text;
    Status status;
    int64_t value = 0;
    int bits = 0;
};

const Case kCases[] = {
    {"0", Status::Ok, 0, 0},
    {"42", Status::Ok, 42, 0},
    {"-42", Status::Ok, -42, 0},
    {"+7", Status::Ok, 7, 0},
    {"9223372036854775807", Status::Ok, INT64_MAX, 0},
    {"-9223372036854775808", Status::Ok, INT64_MIN, 0},
    {"9223372036854775808", Status::OutOfRange},
    {"-9223372036854775809", Status::OutOfRange},
    {"99999999999999999999999", Status::OutOfRange},
    {"&hFF", Status::Ok, 255, 32},
    {"&Hff", Status::Ok, 255, 32},
    {"0x1F", Status::Ok, 31, 32},
    {"0X1f", Status::Ok, 31, 32},
    {"&hFFFFFFFF", Status::Ok, -1, 32},
    {"0xFFFFFFFF", Status::Ok, -1, 32},
    {"&h80000000", Status::Ok, INT32_MIN, 32},
    {"-&hFFFFFFFF", Status::Ok, 1, 32},
    {"&h0FFFFFFFF", Status::Ok, 0xFFFFFFFFLL, 64},
    {"&h100000000", Status::Ok, 0x100000000LL, 64},
    {"&hFFFFFFFFFFFFFFFF", Status::Ok, -1, 64},
    {"&h7FFFFFFFFFFFFFFF", Status::Ok, INT64_MAX, 64},
    {"&h0000000000000000FF", Status::Ok, 255, 64},  // leading zeros never overflow
    {"&h10000000000000000", Status::OutOfRange},
    {"-&h8000000000000000", Status::OutOfRange},
    {"&o17", Status::Ok, 15, 32},
    {"&o37777777777", Status::Ok, -1, 32},
    {"&o1777777777777777777777", Status::Ok, -1, 64},
    {"&o2000000000000000000000", Status::OutOfRange},
    {"&b101", Status::Ok, 5, 32},
    {"&b11111111111111111111111111111111", Status::Ok, -1, 32},
    {"", Status::Malformed},
    {"-", Status::Malformed},
    {"&h", Status::Malformed},
    {"0x", Status::Malformed},
    {"&hFG", Status::Malformed},
    {"&o8", Status::Malformed},
    {"&b2", Status::Malformed},
    {"12abc", Status::Malformed},
    {"1.5", Status::Malformed},
    {"--1", Status::Malformed},
    {"&x1", Status::Malformed},
};

TEST(IntegerLiteral, OneReadingForEveryForm) {
    for (const Case& c : kCases) {
        IntegerLiteral r = ParseIntegerLiteral(c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status != Status::Ok) continue;
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.patternBits, c.bits) << c.text;
    }
}

TEST(IntegerLiteral, SignsOnlyWhereAllowedAndWhereTheFirstBadCharacterIs) {
    EXPECT_EQ(ParseIntegerLiteral("-1", Sign::Refused).status, Status::Malformed);
    EXPECT_EQ(ParseIntegerLiteral(" 1").status, Status::Malformed);  // blanks are the caller's
    EXPECT_EQ(ParseIntegerLiteral("&hF_", Sign::Refused).badOffset, 3u);
    EXPECT_EQ(ParseIntegerLiteral("&h", Sign::Refused).badOffset, 2u);
    struct Extent { const char* text; size_t n; } extents[] = {
        {"&hFF+1", 4}, {"0x1fz)", 5}, {"12 ", 2}, {"&b", 2}, {"x1", 0}, {"&c1", 0}, {"", 0},
    };
    for (const auto& e : extents) EXPECT_EQ(IntegerLiteralExtent(e.text), e.n) << e.text;
}

// The command: Integer when the value fits 32 bits, else Int64; a literal
// outside Int64 is an error, not a Double.
TEST(IntegerLiteral, CommandArgumentsFollowTheTable) {
    Runtime rt;
    for (const Case& c : kCases) {
        if (c.status == Status::Malformed) continue;
        if (c.status == Status::OutOfRange) {
            EXPECT_THROW(rbtool::ParseLiteral(rt, c.text), std::invalid_argument) << c.text;
            continue;
        }
        Value v = rbtool::ParseLiteral(rt, c.text);
        const bool narrow = c.value >= INT32_MIN && c.value <= INT32_MAX;
        EXPECT_EQ(v.type(), narrow ? Type::Integer : Type::Int64) << c.text;
        EXPECT_EQ(v.asInt64(), c.value) << c.text;
    }
    EXPECT_EQ(rbtool::ParseEncodingCode("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(rbtool::ParseEncodingCode("&h08000100"), 0x08000100u);
    EXPECT_THROW(rbtool::ParseEncodingCode("0x100000000"), std::invalid_argument);
}

// Defaults and constants: the literal when it fits the declared type, else 0.
TEST(IntegerLiteral, DefaultsReadAsZeroWhenTheyDoNotFitTheirType) {
    TypeRef integer, int64, color;
    integer.type = Type::Integer;
    int64.type = Type::Int64;
    color.type = Type::Color;
    for (const Case& c : kCases) {
        const bool ok = c.status == Status::Ok;
        const bool fits32 = ok && c.value >= INT32_MIN && c.value <= INT32_MAX;
        EXPECT_EQ(ValueFromLiteral(int64, c.text).asInt64(), ok ? c.value : 0) << c.text;
        EXPECT_EQ(ValueFromLiteral(integer, c.text).asInt64(), fits32 ? c.value : 0) << c.text;
    }
    EXPECT_EQ(ValueFromLiteral(integer, " 5 ").asInt64(), 5);  // declarations may space it
    EXPECT_EQ(ValueFromLiteral(color, "&hFFFFFFFF").asInt64(), 0xFFFFFFFFLL);
    EXPECT_EQ(ValueFromLiteral(color, "&cFF8000").asInt64(), 0xFF8000);
    EXPECT_EQ(ValueFromLiteral(color, "-1").asInt64(), 0);
}

}  // namespace
}  // namespace rbhost
