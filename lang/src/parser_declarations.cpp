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
    pos_ = save;
    if (isWord("class")) {
        p.classes.push_back(classDecl());
        return;
    }
    if (isWord("interface")) {
        p.interfaces.push_back(interfaceDecl());
        return;
    }
    p.main.push_back(statement());
}

void Parser::skipModifiers() {
    while (isWord("private") || isWord("public") || isWord("protected")) take();
}

TypeName Parser::typeName(bool allowArray) {
    const Token& t = at();
    if (t.kind != Tok::Word || IsReservedWord(t.lower)) fail(t, "a type name");
    TypeName tn;
    tn.name = take().text;
    tn.pos = t.pos;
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
        if (arr) p.type.isArray = true;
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
    if (!acceptWord(word)) fail(at(), want + " to close the block opened at line " + std::to_string(open.line));
    expectEndOfStatement();
}

std::unique_ptr<ClassDecl> Parser::classDecl() {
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
        } else if (isWord("const")) {
            take();
            c->constants.push_back(constStmt(prev().pos));
        } else {
            if (isWord("property") || isWord("dim") || isWord("var")) take();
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
            }
            expectWord("as", "'As' and the type of property '" + p.name + "'");
            p.type = typeName();
            if (arr) p.type.isArray = true;
            operators_ = 0;
            if (acceptSym("=")) p.init = expression();
            expectEndOfStatement();
            c->properties.push_back(std::move(p));
        }
    }
    expectEnd("class", kw.pos);
    return c;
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
