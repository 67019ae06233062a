// Operators, conversions and formatting of host values as programs see them.
#pragma once
#include <string>
#include <string_view>

#include "ast.h"
#include "code.h"

namespace rblang {

class Interp;

Value Arithmetic(Interp& in, Op op, const Value& a, const Value& b);
Value Negate(Interp& in, const Value& a);
Value LogicalNot(Interp& in, const Value& a);
Value Bitwise(Interp& in, Op op, const Value& a, const Value& b);  // And Or Xor on integers
bool Compare(Interp& in, Op op, const Value& a, const Value& b);
bool Equal(Interp& in, const Value& a, const Value& b);
Value Concat(Interp& in, const Value& a, const Value& b);
bool Truth(Interp& in, const Value& v);  // Boolean only; else TypeMismatchException
bool SameValue(const Value& a, const Value& b);  // identical type and bits

// Str() of a number or Boolean; TypeMismatchException for others.
std::string Format(Interp& in, const Value& v);
std::string FormatDouble(double d);
// The text of a string as UTF-8 (raw bytes stay raw).
std::string Utf8Of(Interp& in, const Value& s);
bool IsRawBytes(const Value& s);
Value MakeText(std::string_view utf8);  // "" gives the empty (nil) string
Value MakeString(std::string_view bytes, uint32_t encoding);

// Case-insensitive comparison of UTF-8 text (ASCII letters folded).
int CompareText(std::string_view a, std::string_view b);
std::string TypeNameOf(Interp& in, const Value& v);

}  // namespace rblang
