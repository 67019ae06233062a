// Tokens of host programs. Names and keywords are case-insensitive: every
// word carries its lower-case spelling for comparison.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "source_error.h"

namespace rblang {

enum class Tok : uint8_t {
    Word,       // name or keyword
    Integer,    // 12, &hFF, &b101, &o17
    Double,     // 1.5, 2e3
    String,     // "text" with "" escapes, value decoded
    Color,      // &cRRGGBB
    Symbol,     // + - * / \ ^ = <> < <= > >= ( ) , .
    Directive,  // #plugin and friends: text is the lower-case directive word
    Newline,    // end of line or ':'
    End,        // end of file
};

struct Token {
    Tok kind = Tok::End;
    Pos pos;
    std::string text;   // as written (decoded for strings)
    std::string lower;  // lower-case spelling for words, symbol text for symbols
    int64_t integer = 0;
    double number = 0;
    bool colon = false;  // a Newline that was a ':'
    size_t begin = 0, end = 0;  // byte offsets in the source

    bool is(std::string_view word) const { return kind == Tok::Word && lower == word; }
    bool sym(std::string_view s) const { return kind == Tok::Symbol && lower == s; }
    std::string describe() const;
};

// Splits source text into tokens; throws SourceError on a bad character or an
// unterminated string.
std::vector<Token> Lex(std::string_view source, const std::string& file);

}  // namespace rblang
