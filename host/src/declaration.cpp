#include "rbhost/declaration.h"

#include <cctype>

#include "rbhost/runtime.h"

namespace rbhost {
namespace {

class Cursor {
public:
    explicit Cursor(std::string_view t) : t_(t) {}
    void skipSpace() {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    bool atEnd() { skipSpace(); return p_ >= t_.size(); }
    char peek() { skipSpace(); return p_ < t_.size() ? t_[p_] : '\0'; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++p_;
        return true;
    }
    std::string word() {
        skipSpace();
        size_t start = p_;
        while (p_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[p_])) || t_[p_] == '_' ||
                                  t_[p_] == '.'))
            ++p_;
        return std::string(t_.substr(start, p_ - start));
    }
    // Takes a word only when it is `kw` (case-insensitive).
    bool keyword(std::string_view kw) {
        skipSpace();
        size_t save = p_;
        std::string w = word();
        if (EqualsNoCase(w, kw)) return true;
        p_ = save;
        return false;
    }
    // The default text up to a top-level ',' or ')', quotes respected.
    std::string defaultText() {
        skipSpace();
        size_t start = p_;
        bool quoted = false;
        int depth = 0;
        while (p_ < t_.size()) {
            char c = t_[p_];
            if (c == '"') quoted = !quoted;
            else if (!quoted && c == '(') ++depth;
            else if (!quoted && c == ')' && depth-- == 0) break;
            else if (!quoted && c == ',' && depth == 0) break;
            ++p_;
        }
        std::string s(t_.substr(start, p_ - start));
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
        return s;
    }
    [[noreturn]] void fail(const std::string& what) {
        throw CallError("bad declaration \"" + std::string(t_) + "\": " + what);
    }

private:
    std::string_view t_;
    size_t p_ = 0;
};

TypeRef ParseTypeAt(Cursor& c) {
    c.keyword("New");
    std::string name = c.word();
    if (name.empty()) c.fail("type expected");
    TypeRef t = ParseTypeName(name);
    if (c.eat('(')) {
        if (!c.eat(')')) c.fail("')' expected after '('");
        t.isArray = true;
    }
    return t;
}

}  // namespace

namespace {

// Names are ASCII: no locale is consulted.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

TypeRef ParseTypeName(std::string_view name) {
    static const struct {
        const char* name;
        Type type;
    } kValueTypes[] = {
        {"integer", Type::Integer}, {"int32", Type::Integer}, {"uint32", Type::Integer},
        {"int16", Type::Integer},   {"uint16", Type::Integer}, {"int8", Type::Integer},
        {"uint8", Type::Integer},   {"byte", Type::Integer},   {"short", Type::Integer},
        {"int64", Type::Int64},     {"uint64", Type::Int64},   {"single", Type::Single},
        {"double", Type::Double},   {"boolean", Type::Boolean}, {"color", Type::Color},
        {"string", Type::String},   {"cstring", Type::String},
    };
    TypeRef t;
    for (const auto& v : kValueTypes)
        if (EqualsNoCase(name, v.name)) {
            t.type = v.type;
            return t;
        }
    t.type = Type::Object;
    t.className = std::string(name);
    return t;
}

std::string TypeRef::text() const {
    std::string s;
    if (type == Type::Object) s = className;
    else if (type != Type::Nil) s = TypeName(type);
    if (isArray) s += "()";
    return s;
}

size_t Declaration::requiredCount() const {
    size_t n = 0;
    for (const auto& p : params)
        if (!p.defaultText) ++n;
    return n;
}

Declaration ParseDeclaration(std::string_view text) {
    Cursor c(text);
    Declaration d;
    c.keyword("Shared");
    if (!c.keyword("Function")) c.keyword("Sub");
    d.name = c.word();
    if (d.name.empty()) c.fail("name expected");
    if (c.eat('(')) {
        d.hasParens = true;
        if (!c.eat(')')) {
            do {
                Parameter p;
                while (true) {
                    if (c.keyword("ByRef")) p.byRef = true;
                    else if (c.keyword("ByVal")) {
                    } else if (c.keyword("Assigns")) p.assigns = true;
                    else if (c.keyword("Extends")) {
                    } else if (c.keyword("ParamArray")) p.type.isArray = true;
                    else break;
                }
                p.name = c.word();
                if (p.name.empty()) c.fail("parameter name expected");
                bool arrayName = false;
                if (c.eat('(')) {
                    if (!c.eat(')')) c.fail("')' expected");
                    arrayName = true;
                }
                if (!c.keyword("As")) c.fail("'as' expected after " + p.name);
                bool paramArray = p.type.isArray;
                p.type = ParseTypeAt(c);
                p.type.isArray = p.type.isArray || arrayName || paramArray;
                if (c.eat('=')) p.defaultText = c.defaultText();
                d.params.push_back(std::move(p));
            } while (c.eat(','));
            if (!c.eat(')')) c.fail("')' expected");
        }
    }
    if (c.keyword("As")) d.result = ParseTypeAt(c);
    if (c.eat('=')) c.defaultText();  // property initial values are not ours to keep
    if (!c.atEnd()) c.fail("unexpected text at the end");
    return d;
}

}  // namespace rbhost
