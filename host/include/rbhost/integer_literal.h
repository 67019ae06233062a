// Integer literals, read one way by the rbhost command's arguments, the
// host-program language's lexer and the defaults and constants of
// declarations.
//
// Forms: decimal digits; `&h` or `0x` and hexadecimal digits; `&o` and octal
// digits; `&b` and binary digits (prefix letters of either case, no blanks).
// A leading `-` or `+` where the caller allows a sign (the command and
// declaration texts; in the language `-` is an operator).
//
// Values:
// - decimal: the number itself;
// - prefixed: a bit pattern. At most 8 hex, 11 octal or 32 binary digits
//   whose value fits 32 bits are a 32-bit pattern (`&hFFFFFFFF` is -1);
//   more digits make a 64-bit pattern (`&h00000000FFFFFFFF` is 4294967295,
//   `&hFFFFFFFFFFFFFFFF` is -1);
// - a sign negates the value.
//
// One overflow rule: a literal whose value, sign included, lies outside
// Int64 (or whose pattern needs more than 64 bits) is OutOfRange, never a
// wrapped or clamped number. The command and the lexer report it as an
// error; a declaration default or constant that is not a literal fitting
// its declared type reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rbhost {

struct IntegerLiteral {
    enum class Status { Ok, Malformed, OutOfRange };
    Status status = Status::Malformed;
    int64_t value = 0;       // when Ok
    int patternBits = 0;     // 32 or 64 for a prefixed literal, 0 for a decimal one
    size_t badOffset = 0;    // when Malformed: where the first unexpected character is

    bool ok() const { return status == Status::Ok; }
};

enum class Sign { Refused, Allowed };

// Reads all of `text` as one literal.
IntegerLiteral ParseIntegerLiteral(std::string_view text, Sign sign = Sign::Allowed);

// How many characters of `text` a lexer takes for an integer literal that
// starts it (no sign): a prefix and the ASCII letters and digits after it,
// or a digit and the letters and digits after it; 0 when text starts with
// neither. ParseIntegerLiteral then says whether they form one.
size_t IntegerLiteralExtent(std::string_view text);

}  // namespace rbhost
