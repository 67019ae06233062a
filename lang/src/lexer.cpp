#include "lexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "rbhost/integer_literal.h"

namespace rblang {

namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

class Lexer {
public:
    Lexer(std::string_view src, const std::string& file) : src_(src), file_(file) {}

    std::vector<Token> run() {
        while (true) {
            skipBlanks();
            if (i_ >= src_.size()) break;
            char c = src_[i_];
            if (c == '\n' || c == '\r') {
                newline(false);
                continue;
            }
            if (c == '\'' || (c == '/' && peek(1) == '/')) {
                skipComment();
                continue;
            }
            if (c == '_' && continuesLine()) continue;
            Token t;
            t.pos = here();
            t.begin = i_;
            if (c == ':') {
                ++i_;
                t.kind = Tok::Newline;
                t.colon = true;
            } else if (c == '"') {
                string(t);
            } else if (c == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
                prefixed(t);
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
                number(t);
            } else if (c == '&') {
                prefixed(t);
            } else if (c == '#') {
                ++i_;
                size_t s = i_;
                while (i_ < src_.size() && IsWordChar(src_[i_])) ++i_;
                if (s == i_) fail(t.pos, "expected a directive name after '#'");
                t.kind = Tok::Directive;
                t.text = std::string(src_.substr(s, i_ - s));
                t.lower = LowerAscii(t.text);
            } else if (IsWordStart(static_cast<unsigned char>(c))) {
                size_t s = i_;
                while (i_ < src_.size() && IsWordChar(static_cast<unsigned char>(src_[i_]))) ++i_;
                t.kind = Tok::Word;
                t.text = std::string(src_.substr(s, i_ - s));
                t.lower = LowerAscii(t.text);
                if (t.lower == "rem") {
                    i_ = s;
                    skipComment();
                    continue;
                }
            } else {
                symbol(t);
            }
            t.end = i_;
            col_ += static_cast<int>(i_ - t.begin);
            out_.push_back(std::move(t));
        }
        Token nl;
        nl.kind = Tok::Newline;
        nl.pos = here();
        if (out_.empty() || out_.back().kind != Tok::Newline) out_.push_back(nl);
        Token end;
        end.kind = Tok::End;
        end.pos = here();
        out_.push_back(end);
        return std::move(out_);
    }

private:
    char peek(size_t k) const { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; }
    Pos here() const { return Pos{line_, col_}; }
    [[noreturn]] void fail(Pos p, const std::string& msg) const { throw SourceError(file_, p, msg); }

    void skipBlanks() {
        while (i_ < src_.size() && (src_[i_] == ' ' || src_[i_] == '\t')) {
            ++i_;
            ++col_;
        }
    }
    void skipComment() {
        while (i_ < src_.size() && src_[i_] != '\n' && src_[i_] != '\r') {
            ++i_;
            ++col_;
        }
    }
    // A '_' that ends the line (after blanks, before a comment) joins it with the next.
    bool continuesLine() {
        if (i_ > 0 && IsWordChar(static_cast<unsigned char>(src_[i_ - 1]))) return false;
        size_t j = i_ + 1;
        while (j < src_.size() && (src_[j] == ' ' || src_[j] == '\t')) ++j;
        bool comment = j < src_.size() && (src_[j] == '\'' || (src_[j] == '/' && j + 1 < src_.size() && src_[j + 1] == '/'));
        if (comment) {
            while (j < src_.size() && src_[j] != '\n' && src_[j] != '\r') ++j;
        }
        if (j < src_.size() && src_[j] != '\n' && src_[j] != '\r') return false;
        i_ = j;
        if (i_ < src_.size()) newline(true);
        return true;
    }
    void newline(bool joined) {
        if (src_[i_] == '\r' && peek(1) == '\n') ++i_;
        ++i_;
        if (!joined && (out_.empty() || out_.back().kind != Tok::Newline || out_.back().colon)) {
            Token t;
            t.kind = Tok::Newline;
            t.pos = here();
            t.begin = t.end = i_;
            out_.push_back(t);
        }
        ++line_;
        col_ = 1;
    }

    void string(Token& t) {
        ++i_;
        std::string v;
        while (true) {
            if (i_ >= src_.size() || src_[i_] == '\n' || src_[i_] == '\r')
                fail(t.pos, "unterminated string: expected '\"' before the end of the line");
            if (src_[i_] == '"') {
                if (peek(1) == '"') {
                    v += '"';
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            v += src_[i_++];
        }
        t.kind = Tok::String;
        t.text = std::move(v);
    }

    void number(Token& t) {
        size_t s = i_;
        bool real = false;
        while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        if (peek(0) == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            real = true;
            ++i_;
            while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        }
        if ((peek(0) == 'e' || peek(0) == 'E') &&
            (std::isdigit(static_cast<unsigned char>(peek(1))) ||
             ((peek(1) == '+' || peek(1) == '-') && std::isdigit(static_cast<unsigned char>(peek(2)))))) {
            real = true;
            i_ += 2;
            while (std::isdigit(static_cast<unsigned char>(peek(0)))) ++i_;
        }
        if (IsWordChar(static_cast<unsigned char>(peek(0))))
            fail(t.pos, "malformed number: unexpected '" + std::string(1, peek(0)) + "'");
        t.text = std::string(src_.substr(s, i_ - s));
        if (real) {
            t.kind = Tok::Double;
            t.number = std::strtod(t.text.c_str(), nullptr);
            return;
        }
        integer(t, t.text);
    }

    // An integer literal of the shared reading (rbhost/integer_literal.h).
    void integer(Token& t, const std::string& text) {
        rbhost::IntegerLiteral lit = rbhost::ParseIntegerLiteral(text, rbhost::Sign::Refused);
        if (lit.status == rbhost::IntegerLiteral::Status::OutOfRange)
            fail(t.pos, "integer literal out of range: " + text);
        if (!lit.ok()) {
            const std::string prefix = text.substr(0, 2);  // only prefixed literals get here
            if (lit.badOffset >= text.size()) fail(t.pos, "expected digits after " + prefix);
            fail(t.pos, "digit '" + std::string(1, text[lit.badOffset]) + "' is not valid after " + prefix);
        }
        t.kind = Tok::Integer;
        t.integer = lit.value;
    }

    // &h, &o, &b and 0x integers, and &c colours.
    void prefixed(Token& t) {
        char k = static_cast<char>(std::tolower(static_cast<unsigned char>(peek(1))));
        if (src_[i_] == '&' && k == 'c') {
            color(t);
            return;
        }
        if (src_[i_] == '&' && k != 'h' && k != 'b' && k != 'o') fail(t.pos, "expected &h, &b, &o or &c");
        i_ += rbhost::IntegerLiteralExtent(src_.substr(i_));
        t.text = std::string(src_.substr(t.begin, i_ - t.begin));
        if (i_ < src_.size() && IsWordChar(static_cast<unsigned char>(src_[i_])))
            fail(t.pos, "malformed number: unexpected '" + std::string(1, src_[i_]) + "'");
        integer(t, t.text);
    }

    void color(Token& t) {
        i_ += 2;
        size_t s = i_;
        while (i_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[i_]))) ++i_;
        std::string digits(src_.substr(s, i_ - s));
        if (digits.size() != 6 && digits.size() != 8) fail(t.pos, "expected six hex digits after &c");
        t.text = std::string(src_.substr(t.begin, i_ - t.begin));
        t.kind = Tok::Color;
        t.integer = static_cast<int64_t>(std::strtoull(digits.c_str(), nullptr, 16) & 0xFFFFFFFFu);
    }

    void symbol(Token& t) {
        static const char* two[] = {"<>", "<=", ">="};
        for (const char* s : two) {
            if (src_.substr(i_, 2) == s) {
                t.kind = Tok::Symbol;
                t.text = t.lower = s;
                i_ += 2;
                return;
            }
        }
        char c = src_[i_];
        if (std::string_view("+-*/\\^=<>(),.").find(c) == std::string_view::npos) {
            unsigned char uc = static_cast<unsigned char>(c);
            fail(t.pos, std::isprint(uc) ? "unexpected character '" + std::string(1, c) + "'"
                                         : "unexpected byte " + std::to_string(uc));
        }
        t.kind = Tok::Symbol;
        t.text = t.lower = std::string(1, c);
        ++i_;
    }

    std::string_view src_;
    const std::string& file_;
    size_t i_ = 0;
    int line_ = 1;
    int col_ = 1;
    std::vector<Token> out_;
};

}  // namespace

std::string Token::describe() const {
    switch (kind) {
        case Tok::Word: return "'" + text + "'";
        case Tok::Integer:
        case Tok::Double:
        case Tok::Color: return "number " + text;
        case Tok::String: return "string \"" + text + "\"";
        case Tok::Symbol: return "'" + text + "'";
        case Tok::Directive: return "'#" + text + "'";
        case Tok::Newline: return colon ? "':'" : "end of line";
        case Tok::End: return "end of file";
    }
    return "token";
}

std::vector<Token> Lex(std::string_view source, const std::string& file) {
    return Lexer(source, file).run();
}

}  // namespace rblang
