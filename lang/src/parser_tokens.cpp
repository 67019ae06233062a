#include "parser_impl.h"

#include <set>

namespace rblang {

const char* OpText(Op op) {
    switch (op) {
        case Op::Pow: return "^";
        case Op::Neg: return "-";
        case Op::Mul: return "*";
        case Op::Div: return "/";
        case Op::IntDiv: return "\\";
        case Op::Mod: return "Mod";
        case Op::Add: return "+";
        case Op::Sub: return "-";
        case Op::Eq: return "=";
        case Op::Ne: return "<>";
        case Op::Lt: return "<";
        case Op::Le: return "<=";
        case Op::Gt: return ">";
        case Op::Ge: return ">=";
        case Op::Is: return "Is";
        case Op::Not: return "Not";
        case Op::And: return "And";
        case Op::Or: return "Or";
        case Op::Xor: return "Xor";
    }
    return "?";
}

bool IsReservedWord(const std::string& w) {
    static const std::set<std::string> words = {
        "and", "as", "byref", "byval", "call", "case", "catch", "class", "const", "continue",
        "dim", "do", "downto", "each", "else", "elseif", "end", "event", "exit", "false",
        "finally", "for", "function", "if", "implements", "in", "inherits", "interface", "is",
        "isa", "loop", "me", "mod", "new", "next", "nil", "not", "or", "raise", "redim",
        "return", "select", "self", "step", "sub", "super", "then", "to", "true", "try",
        "until", "var", "wend", "while", "xor", "assigns"};
    return words.count(w) != 0;
}

namespace parsing {

const Token& Parser::at(size_t k) const {
    size_t i = pos_ + k;
    return i < toks_.size() ? toks_[i] : toks_.back();
}

const Token& Parser::take() {
    const Token& t = at();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
}

bool Parser::acceptWord(std::string_view w) {
    if (!isWord(w)) return false;
    take();
    return true;
}

bool Parser::acceptSym(std::string_view s) {
    if (!isSym(s)) return false;
    take();
    return true;
}

[[noreturn]] void Parser::fail(const Token& t, const std::string& expected) const {
    throw SourceError(file_, t.pos, "expected " + expected + ", found " + t.describe());
}

void Parser::expectWord(std::string_view w, const std::string& what) {
    if (!acceptWord(w)) fail(at(), what);
}

void Parser::expectSym(std::string_view s) {
    if (!acceptSym(s)) fail(at(), "'" + std::string(s) + "'");
}

void Parser::expectEndOfStatement() {
    if (!atEndOfStatement()) fail(at(), "end of statement");
    if (at().kind == Tok::Newline) take();
}

void Parser::skipNewlines() {
    while (at().kind == Tok::Newline) take();
}

const Token& Parser::name(const std::string& what) {
    const Token& t = at();
    if (t.kind != Tok::Word || IsReservedWord(t.lower)) fail(t, what);
    return take();
}

void Parser::countOperator() {
    if (++operators_ > kMaxOperators)
        failAt(at().pos, "expression too long: more than " + std::to_string(kMaxOperators) + " operators");
}

}  // namespace parsing
}  // namespace rblang
