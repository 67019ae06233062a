#include "parser_impl.h"

#include <cctype>

namespace rblang {
namespace parsing {

Program Parser::run() {
    Program p;
    p.file = file_;
    while (true) {
        skipNewlines();
        if (at().kind == Tok::End) break;
        topLevel(p);
    }
    return p;
}

void Parser::topLevel(Program& p) {
    if (at().kind == Tok::Directive) {
        const Token& d = take();
        if (d.lower != "plugin") failAt(d.pos, "unknown directive '#" + d.text + "': expected #plugin");
        if (at().kind != Tok::String && at().kind != Tok::Word) fail(at(), "a plug-in name after #plugin");
        p.plugins.push_back({take().text, d.pos});
        expectEndOfStatement();
        return;
    }
    size_t save = pos_;
    skipModifiers();
    bool shared = acceptWord("shared");
    if (isWord("sub") || isWord("function")) {
        auto f = function(false);
        f->isShared = shared;
        p.functions.push_back(std::move(f));
        return;
    }
    if (!shared && declaration(p, "")) return;
    pos_ = save;
    p.main.push_back(statement());
}

bool Parser::declaration(Program& p, const std::string& module) {
    if (isWord("class")) {
        p.classes.push_back(classDecl(&p));
        p.classes.back()->module = module;
        return true;
    }
    if (isWord("enum") && at(1).kind == Tok::Word) {
        p.enums.push_back(enumDecl(module));
        return true;
    }
    if (isWord("interface")) {
        p.interfaces.push_back(interfaceDecl());
        return true;
    }
    if (isWord("module") && at(1).kind == Tok::Word) {
        if (!module.empty()) fail(at(), "a class, method or property: modules do not nest");
        moduleDecl(p);
        return true;
    }
    return false;
}

// Module M ... End Module: its members are globals named both M.X and X.
void Parser::moduleDecl(Program& p) {
    const Token& kw = take();
    const Token& n = name("a module name");
    std::string modName = n.text, mod = n.lower;
    p.modules.push_back(mod);
    expectEndOfStatement();
    auto lead = [&](StmtPtr s) {
        p.main.insert(p.main.begin() + static_cast<std::ptrdiff_t>(p.moduleStatements++), std::move(s));
    };
    while (true) {
        skipNewlines();
        if (isWord("end")) break;
        if (at().kind == Tok::End) fail(at(), "'End Module' to close module " + modName);
        skipModifiers();
        if (isWord("shared")) fail(at(), "a module member: 'Shared' belongs to class members");
        if (isWord("sub") || isWord("function")) {
            auto f = function(false);
            f->module = mod;
            p.functions.push_back(std::move(f));
        } else if (declaration(p, mod)) {
        } else if (isWord("const")) {
            take();
            auto c = constStmt(prev().pos);
            c->module = mod;
            c->lower = mod + "." + c->lower;
            lead(std::move(c));
        } else if ((isWord("property") || isWord("computedproperty")) && at(1).kind == Tok::Word && at(2).is("as") &&
                   computedAhead()) {
            // Property X As T with Get and Set: the module's getter and Assigns setter.
            const char* endWord = isWord("computedproperty") ? "computedproperty" : "property";
            take();
            PropertyDecl pd;
            const Token& pn = name("a property name");
            pd.name = pn.text;
            pd.lower = pn.lower;
            pd.pos = pn.pos;
            expectWord("as", "'As' and the type of property '" + pd.name + "'");
            pd.type = typeName();
            expectEndOfStatement();
            size_t first = p.functions.size();
            computedProperty(p.functions, pd, false, endWord);
            for (size_t i = first; i < p.functions.size(); ++i) p.functions[i]->module = mod;
        } else {
            bool keyword = isWord("property") || isWord("dim") || isWord("var");
            if (isWord("property")) take();
            StmtPtr s = dim(keyword);
            auto& d = static_cast<DimStmt&>(*s);
            d.module = mod;
            for (DimVar& v : d.vars) v.lower = mod + "." + v.lower;
            lead(std::move(s));
        }
    }
    expectEnd("module", kw.pos);
}

void Parser::skipModifiers() {
    // A scope word, unless it is a variable's name ("Global = 1").
    while ((isWord("private") || isWord("public") || isWord("protected") || isWord("global")) && at(1).kind == Tok::Word) take();
}

TypeName Parser::typeName(bool allowArray) {
    const Token& t = at();
    if (t.kind != Tok::Word || IsReservedWord(t.lower)) fail(t, "a type name");
    TypeName tn;
    tn.name = take().text;
    tn.pos = t.pos;
    // Module.Class names a class declared in a module.
    while (isSym(".") && at(1).kind == Tok::Word) {
        take();
        tn.name = take().text;
    }
    if (allowArray && isSym("(") && at(1).sym(")")) {
        take();
        take();
        tn.isArray = true;
    }
    return tn;
}

void Parser::params(std::vector<Param>& out) {
    expectSym("(");
    if (acceptSym(")")) return;
    do {
        Param p;
        while (true) {
            if (acceptWord("byref")) p.byRef = true;
            else if (acceptWord("byval")) p.byRef = false;
            else if (acceptWord("assigns")) p.assigns = true;
            else if (out.empty() && acceptWord("extends")) p.extends = true;
            else if (acceptWord("paramarray")) p.paramArray = true;
            else break;
        }
        const Token& n = name("a parameter name");
        p.name = n.text;
        p.lower = n.lower;
        p.pos = n.pos;
        bool arr = false;
        if (isSym("(")) {
            take();
            expectSym(")");
            arr = true;
        }
        expectWord("as", "'As' and the type of parameter '" + p.name + "'");
        p.type = typeName();
        if (arr || p.paramArray) p.type.isArray = true;
        if (isSym("=")) {
            take();
            size_t b = at().begin;
            p.defaultValue = expression();
            p.defaultText = std::string(src_.substr(b, prevEnd() - b));
        }
        out.push_back(std::move(p));
    } while (acceptSym(","));
    expectSym(")");
}

std::unique_ptr<FunctionDecl> Parser::function(bool interfaceOnly, bool member) {
    auto f = std::make_unique<FunctionDecl>();
    const Token& kw = take();
    f->kind = kw.lower == "sub" ? FunctionDecl::Sub : kw.lower == "function" ? FunctionDecl::Function
                                                                               : FunctionDecl::Event;
    const Token& n = at();
    if (n.kind != Tok::Word || (IsReservedWord(n.lower) && !member)) fail(n, "a name after " + kw.text);
    take();
    f->name = n.text;
    f->lower = n.lower;
    f->pos = n.pos;
    if (isSym("(")) params(f->params);
    if (acceptWord("as")) {
        if (f->kind == FunctionDecl::Sub) failAt(prev().pos, "a Sub has no result type: use Function");
        f->result = typeName();
    } else if (f->kind == FunctionDecl::Function) {
        fail(at(), "'As' and the result type of Function " + f->name);
    }
    expectEndOfStatement();
    if (interfaceOnly) return f;
    std::string endWord = f->kind == FunctionDecl::Sub ? "sub" : f->kind == FunctionDecl::Function ? "function" : "event";
    f->body = block();
    expectEnd(endWord, kw.pos);
    return f;
}

void Parser::expectEnd(const std::string& word, Pos open) {
    std::string want = "'End " + std::string(1, static_cast<char>(std::toupper(word[0]))) + word.substr(1) + "'";
    if (!isWord("end")) {
        fail(at(), want + " to close the block opened at line " + std::to_string(open.line));
    }
    take();
    // A bare End closes any block.
    if (atEndOfStatement()) return;
    if (!acceptWord(word)) fail(at(), want + " to close the block opened at line " + std::to_string(open.line));
    expectEndOfStatement();
}

std::unique_ptr<EnumDecl> Parser::enumDecl(const std::string& owner) {
    const Token& kw = take();
    auto e = std::make_unique<EnumDecl>();
    const Token& n = name("an enumeration name");
    e->name = n.text;
    e->lower = n.lower;
    e->pos = n.pos;
    e->owner = owner;
    if (acceptWord("as")) e->base = typeName(false);
    expectEndOfStatement();
    while (true) {
        skipNewlines();
        if (isWord("end")) break;
        if (at().kind == Tok::End) fail(at(), "'End Enum' to close enumeration " + e->name);
        EnumDecl::Member m;
        const Token& mn = at();
        if (mn.kind != Tok::Word) fail(mn, "a member name or 'End Enum' in enumeration " + e->name);
        take();
        m.name = mn.text;
        m.lower = mn.lower;
        m.pos = mn.pos;
        if (acceptSym("=")) m.value = expression();
        expectEndOfStatement();
        e->members.push_back(std::move(m));
    }
    expectEnd("enum", kw.pos);
    return e;
}

std::unique_ptr<ClassDecl> Parser::classDecl(Program* prog) {
    const Token& kw = take();
    auto c = std::make_unique<ClassDecl>();
    const Token& n = name("a class name");
    c->name = n.text;
    c->lower = n.lower;
    c->pos = n.pos;
    if (acceptWord("inherits")) c->super = typeName();
    if (acceptWord("implements")) {
        do c->interfaces.push_back(typeName());
        while (acceptSym(","));
    }
    expectEndOfStatement();
    while (true) {
        skipNewlines();
        if (isWord("end")) break;
        if (at().kind == Tok::End) fail(at(), "'End Class' to close class " + c->name);
        skipModifiers();
        bool shared = acceptWord("shared");
        if (isWord("sub") || isWord("function")) {
            auto f = function(false, true);
            f->isShared = shared;
            c->methods.push_back(std::move(f));
        } else if (isWord("event")) {
            c->events.push_back(function(false, true));
        } else if (prog && isWord("enum") && at(1).kind == Tok::Word) {
            prog->enums.push_back(enumDecl(c->lower));
        } else if (isWord("const")) {
            take();
            c->constants.push_back(constStmt(prev().pos));
        } else {
            bool computedWord = isWord("computedproperty");
            bool propertyWord = isWord("property") || computedWord;
            if (propertyWord || isWord("dim") || isWord("var")) take();
            PropertyDecl p;
            const Token& pn = name("a property, method, event or 'End Class' in class " + c->name);
            p.name = pn.text;
            p.lower = pn.lower;
            p.pos = pn.pos;
            p.isShared = shared;
            bool arr = false;
            if (isSym("(") && at(1).sym(")")) {
                take();
                take();
                arr = true;
            } else if (isSym("(")) {
                take();
                p.bound = expression();
                if (isSym(",")) failAt(at().pos, "arrays have one dimension: expected ')'");
                expectSym(")");
                arr = true;
            }
            expectWord("as", "'As' and the type of property '" + p.name + "'");
            p.type = typeName();
            if (arr) p.type.isArray = true;
            operators_ = 0;
            if (acceptSym("=")) p.init = expression();
            expectEndOfStatement();
            if (propertyWord && !p.init && !arr && computedProperty(c->methods, p, shared, computedWord ? "computedproperty" : "property"))
                continue;
            c->properties.push_back(std::move(p));
        }
    }
    expectEnd("class", kw.pos);
    return c;
}

// Whether the line ahead (Property X As T) is followed by Get or Set.
bool Parser::computedAhead() const {
    size_t k = 0;
    while (at(k).kind != Tok::Newline && at(k).kind != Tok::End) ++k;
    while (at(k).kind == Tok::Newline) ++k;
    return at(k).is("get") || at(k).is("set");
}

// Property X As T / Get ... End Get / Set ... End Set / End Property: a getter
// Function X() As T and a setter Sub X(Assigns value As T).
bool Parser::computedProperty(std::vector<std::unique_ptr<FunctionDecl>>& into, PropertyDecl& p, bool shared, const char* endWord) {
    size_t save = pos_;
    skipNewlines();
    if (!isWord("get") && !isWord("set")) {
        pos_ = save;
        return false;
    }
    Pos open = p.pos;
    while (isWord("get") || isWord("set")) {
        const Token& kw = take();
        auto f = std::make_unique<FunctionDecl>();
        f->name = p.name;
        f->lower = p.lower;
        f->pos = kw.pos;
        f->isShared = shared;
        if (kw.lower == "get") {
            f->kind = FunctionDecl::Function;
            f->result = p.type;
        } else {
            f->kind = FunctionDecl::Sub;
            Param v;
            v.name = "value";
            v.lower = "value";
            v.pos = kw.pos;
            if (isSym("(")) {
                std::vector<Param> ps;
                params(ps);
                if (ps.size() != 1) failAt(kw.pos, "Set takes one parameter, the new value");
                v = std::move(ps[0]);
            } else {
                v.type = p.type;
            }
            v.assigns = true;
            f->params.push_back(std::move(v));
        }
        expectEndOfStatement();
        f->body = block();
        expectEnd(kw.lower, kw.pos);
        into.push_back(std::move(f));
        skipNewlines();
    }
    expectEnd(endWord, open);
    return true;
}

std::unique_ptr<InterfaceDecl> Parser::interfaceDecl() {
    const Token& kw = take();
    auto d = std::make_unique<InterfaceDecl>();
    const Token& n = name("an interface name");
    d->name = n.text;
    d->lower = n.lower;
    d->pos = n.pos;
    expectEndOfStatement();
    while (true) {
        skipNewlines();
        if (isWord("end")) break;
        if (!isWord("sub") && !isWord("function"))
            fail(at(), "'Sub', 'Function' or 'End Interface' in interface " + d->name);
        d->methods.push_back(function(true, true));
        // The project-file form closes each method: Sub X() ... End Sub.
        skipNewlines();
        if (isWord("end") && (at(1).is("sub") || at(1).is("function"))) {
            take();
            take();
            expectEndOfStatement();
        }
    }
    expectEnd("interface", kw.pos);
    return d;
}

std::unique_ptr<ConstStmt> Parser::constStmt(Pos p) {
    auto c = std::make_unique<ConstStmt>(p);
    const Token& n = name("a constant name");
    c->name = n.text;
    c->lower = n.lower;
    if (acceptWord("as")) c->type = typeName();
    expectSym("=");
    c->value = expression();
    expectEndOfStatement();
    return c;
}

}  // namespace parsing

Program Parse(std::string_view source, const std::string& file) { return parsing::Parser(source, file).run(); }

}  // namespace rblang
