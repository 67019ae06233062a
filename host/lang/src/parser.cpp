#include "parser.h"

#include <cctype>
#include <set>

#include "lexer.h"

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

namespace {

class Parser {
public:
    Parser(std::string_view src, const std::string& file) : src_(src), file_(file), toks_(Lex(src, file)) {}

    Program run() {
        Program p;
        p.file = file_;
        while (true) {
            skipNewlines();
            if (at().kind == Tok::End) break;
            topLevel(p);
        }
        return p;
    }

private:
    // Token access
    const Token& at(size_t k = 0) const {
        size_t i = pos_ + k;
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    const Token& prev() const { return toks_[pos_ > 0 ? pos_ - 1 : 0]; }
    const Token& take() {
        const Token& t = at();
        if (pos_ < toks_.size() - 1) ++pos_;
        return t;
    }
    bool isWord(std::string_view w, size_t k = 0) const { return at(k).is(w); }
    bool isSym(std::string_view s) const { return at().sym(s); }
    bool acceptWord(std::string_view w) {
        if (!isWord(w)) return false;
        take();
        return true;
    }
    bool acceptSym(std::string_view s) {
        if (!isSym(s)) return false;
        take();
        return true;
    }
    bool atEndOfStatement() const { return at().kind == Tok::Newline || at().kind == Tok::End; }

    [[noreturn]] void fail(const Token& t, const std::string& expected) const {
        throw SourceError(file_, t.pos, "expected " + expected + ", found " + t.describe());
    }
    [[noreturn]] void failAt(Pos p, const std::string& msg) const { throw SourceError(file_, p, msg); }

    void expectWord(std::string_view w, const std::string& what) {
        if (!acceptWord(w)) fail(at(), what);
    }
    void expectSym(std::string_view s) {
        if (!acceptSym(s)) fail(at(), "'" + std::string(s) + "'");
    }
    void expectEndOfStatement() {
        if (!atEndOfStatement()) fail(at(), "end of statement");
        if (at().kind == Tok::Newline) take();
    }
    void skipNewlines() {
        while (at().kind == Tok::Newline) take();
    }
    const Token& name(const std::string& what) {
        const Token& t = at();
        if (t.kind != Tok::Word || IsReservedWord(t.lower)) fail(t, what);
        return take();
    }

    // Top level

    void topLevel(Program& p) {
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

    void skipModifiers() {
        while (isWord("private") || isWord("public") || isWord("protected")) take();
    }

    TypeName typeName(bool allowArray = true) {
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

    void params(std::vector<Param>& out) {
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
    size_t prevEnd() const { return pos_ > 0 ? toks_[pos_ - 1].end : 0; }

    // Sub/Function/Event header and body. interfaceOnly: no body.
    // Members of classes and interfaces may take keyword names ("Step", "Next"):
    // callers always reach them after a '.'.
    std::unique_ptr<FunctionDecl> function(bool interfaceOnly, bool member = false) {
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

    // Expects "End <word>" closing a block opened at `open`.
    void expectEnd(const std::string& word, Pos open) {
        std::string want = "'End " + std::string(1, static_cast<char>(std::toupper(word[0]))) + word.substr(1) + "'";
        if (!isWord("end")) {
            fail(at(), want + " to close the block opened at line " + std::to_string(open.line));
        }
        const Token& e = take();
        if (!acceptWord(word)) fail(at(), want + " to close the block opened at line " + std::to_string(open.line));
        (void)e;
        expectEndOfStatement();
    }

    std::unique_ptr<ClassDecl> classDecl() {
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

    std::unique_ptr<InterfaceDecl> interfaceDecl() {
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

    // Statements

    bool atBlockEnd() const {
        const Token& t = at();
        if (t.kind == Tok::End) return true;
        if (t.kind != Tok::Word) return false;
        static const std::set<std::string> ends = {"end", "else", "elseif", "next", "wend", "loop", "case", "catch", "finally"};
        return ends.count(t.lower) != 0;
    }

    Block block() {
        Block b;
        while (true) {
            skipNewlines();
            if (atBlockEnd()) break;
            if (isWord("sub") || isWord("function") || isWord("class") || isWord("interface"))
                failAt(at().pos, "'" + at().text + "' cannot be declared inside a block");
            b.push_back(statement());
        }
        return b;
    }

    StmtPtr statement() {
        Nest nest(*this);
        operators_ = 0;
        const Token& t = at();
        if (t.kind == Tok::Word) {
            const std::string& w = t.lower;
            if (w == "dim" || w == "var") return dim();
            if (w == "const") {
                take();
                auto c = constStmt(t.pos);
                return c;
            }
            if (w == "if") return ifStmt();
            if (w == "select") return selectStmt();
            if (w == "for") return forStmt();
            if (w == "while") return whileStmt();
            if (w == "do") return doStmt();
            if (w == "exit" || w == "continue") return exitStmt();
            if (w == "return") {
                take();
                auto r = std::make_unique<ReturnStmt>(t.pos);
                if (!atEndOfStatement() && !isWord("else")) r->value = expression();
                endSimple();
                return r;
            }
            if (w == "raise") {
                take();
                auto r = std::make_unique<RaiseStmt>(t.pos);
                r->value = expression();
                endSimple();
                return r;
            }
            if (w == "try") return tryStmt();
            if (w == "redim") return redim();
            if (w == "call") {
                take();
                auto c = std::make_unique<CallStmt>(t.pos);
                c->call = postfix();
                if (!atEndOfStatement() && !isWord("else")) c->call = parenlessCall(std::move(c->call));
                endSimple();
                return c;
            }
            if (IsReservedWord(w) && w != "me" && w != "self" && w != "super")
                fail(t, "a statement");
        } else if (t.kind == Tok::Directive) {
            failAt(t.pos, "'#" + t.text + "' must stand at the top level of the program");
        } else if (t.kind != Tok::Symbol || !t.sym("(")) {
            fail(t, "a statement");
        }
        return simple();
    }

    // A statement in a one-line If ends at 'Else' too.
    void endSimple() {
        if (singleLine_ > 0 && isWord("else")) return;
        expectEndOfStatement();
    }

    // Assignment or call.
    StmtPtr simple() {
        Pos p = at().pos;
        size_t start = pos_;
        ExprPtr target = postfix();
        if (isSym("=")) {
            take();
            auto a = std::make_unique<AssignStmt>(p);
            checkAssignable(*target);
            a->target = std::move(target);
            a->value = expression();
            endSimple();
            return a;
        }
        auto c = std::make_unique<CallStmt>(p);
        if (!atEndOfStatement() && !(singleLine_ > 0 && isWord("else"))) {
            // "Print (a + b) * 2": the parenthesis opened an argument, not the argument list.
            if (target->kind == ExprKind::Call && static_cast<CallExpr&>(*target).parens &&
                at().kind == Tok::Symbol && !isSym("(")) {
                pos_ = start;
                ExprPtr callee = primaryName();
                while (isSym(".")) callee = member(std::move(callee));
                target = parenlessCall(std::move(callee));
            } else {
                target = parenlessCall(std::move(target));
            }
        }
        if (target->kind != ExprKind::Call && target->kind != ExprKind::Name && target->kind != ExprKind::Member)
            failAt(p, "expected a statement: this expression is neither a call nor an assignment");
        c->call = std::move(target);
        endSimple();
        return c;
    }

    ExprPtr primaryName() {
        const Token& t = at();
        if (t.is("me") || t.is("self")) {
            take();
            return std::make_unique<Expr>(ExprKind::Me, t.pos);
        }
        if (t.is("super")) {
            take();
            return std::make_unique<Expr>(ExprKind::Super, t.pos);
        }
        const Token& n = name("a name");
        return std::make_unique<NameExpr>(n.pos, n.text, n.lower);
    }

    ExprPtr parenlessCall(ExprPtr callee) {
        if (callee->kind == ExprKind::Call && static_cast<CallExpr&>(*callee).parens && atEndOfStatement())
            return callee;
        auto c = std::make_unique<CallExpr>(callee->pos, std::move(callee));
        c->parens = false;
        do c->args.push_back(expression());
        while (acceptSym(","));
        return c;
    }

    void checkAssignable(const Expr& e) const {
        if (e.kind == ExprKind::Name || e.kind == ExprKind::Member) return;
        if (e.kind == ExprKind::Call) {
            const auto& c = static_cast<const CallExpr&>(e);
            if (c.parens && (c.callee->kind == ExprKind::Name || c.callee->kind == ExprKind::Member)) return;
        }
        failAt(e.pos, "cannot assign to this expression: expected a variable, array element or property");
    }

    std::unique_ptr<ConstStmt> constStmt(Pos p) {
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

    StmtPtr dim() {
        const Token& kw = take();
        auto d = std::make_unique<DimStmt>(kw.pos);
        size_t pending = 0;  // names waiting for a type: Dim a, b As Integer
        while (true) {
            DimVar v;
            const Token& n = name("a variable name");
            v.name = n.text;
            v.lower = n.lower;
            v.pos = n.pos;
            if (isSym("(")) {
                take();
                v.sized = true;
                if (!isSym(")")) {
                    do v.bounds.push_back(expression());
                    while (acceptSym(","));
                }
                expectSym(")");
                if (v.bounds.size() > 1) failAt(v.pos, "arrays have one dimension: expected one upper bound");
            }
            if (acceptWord("as")) {
                if (acceptWord("new")) {
                    v.isNew = true;
                    v.type = typeName(false);
                    if (isSym("(")) args(v.newArgs);
                } else {
                    v.type = typeName();
                }
                if (v.sized) {
                    if (v.type.isArray) failAt(v.pos, "write either 'Dim a() As T' or 'Dim a As T()'");
                    v.type.isArray = true;
                    if (v.isNew) failAt(v.pos, "an array cannot be declared 'As New'");
                }
                if (acceptSym("=")) {
                    if (v.isNew) failAt(prev().pos, "a variable declared 'As New' takes no '=' value");
                    v.init = expression();
                }
                for (size_t i = d->vars.size() - pending; i < d->vars.size(); ++i) {
                    auto& w = d->vars[i];
                    w.type = v.type;
                    if (w.sized) w.type.isArray = true;
                }
                pending = 0;
                d->vars.push_back(std::move(v));
            } else {
                if (isSym("=")) fail(at(), "'As' and a type before '='");
                d->vars.push_back(std::move(v));
                ++pending;
            }
            if (!acceptSym(",")) break;
        }
        if (pending) fail(at(), "'As' and the type of " + d->vars.back().name);
        endSimple();
        return d;
    }

    StmtPtr redim() {
        const Token& kw = take();
        auto r = std::make_unique<ReDimStmt>(kw.pos);
        const Token& n = name("an array name after ReDim");
        r->target = std::make_unique<NameExpr>(n.pos, n.text, n.lower);
        expectSym("(");
        r->bounds.push_back(expression());
        if (isSym(",")) failAt(at().pos, "arrays have one dimension: expected ')'");
        expectSym(")");
        endSimple();
        return r;
    }

    StmtPtr ifStmt() {
        const Token& kw = take();
        auto s = std::make_unique<IfStmt>(kw.pos);
        IfStmt::Branch b;
        b.cond = expression();
        expectWord("then", "'Then' after the If condition");
        if (at().kind != Tok::Newline || at().colon) {
            // One-line If: statements up to the end of the line, then maybe Else.
            if (at().colon) take();
            ++singleLine_;
            b.body = lineStatements();
            s->branches.push_back(std::move(b));
            if (acceptWord("else")) s->otherwise = lineStatements();
            --singleLine_;
            if (prev().kind != Tok::Newline || prev().colon) expectEndOfStatement();
            return s;
        }
        b.body = block();
        s->branches.push_back(std::move(b));
        while (true) {
            if (isWord("elseif") || (isWord("else") && isWord("if", 1))) {
                if (isWord("else")) take();
                take();
                IfStmt::Branch e;
                e.cond = expression();
                expectWord("then", "'Then' after the ElseIf condition");
                expectEndOfStatement();
                e.body = block();
                s->branches.push_back(std::move(e));
            } else if (isWord("else")) {
                take();
                if (!atEndOfStatement()) {
                    s->otherwise.push_back(statement());
                }
                Block rest = block();
                for (auto& st : rest) s->otherwise.push_back(std::move(st));
                break;
            } else {
                break;
            }
        }
        expectEnd("if", kw.pos);
        return s;
    }

    Block lineStatements() {
        Block b;
        while (true) {
            b.push_back(statement());
            if (isWord("else")) break;
            if (prev().kind == Tok::Newline && prev().colon && !atEndOfStatement()) continue;
            break;
        }
        return b;
    }

    StmtPtr selectStmt() {
        const Token& kw = take();
        expectWord("case", "'Case' after Select");
        auto s = std::make_unique<SelectStmt>(kw.pos);
        s->subject = expression();
        expectEndOfStatement();
        skipNewlines();
        while (isWord("case")) {
            SelectStmt::Clause c;
            c.pos = take().pos;
            if (acceptWord("else")) {
                c.isElse = true;
            } else {
                do {
                    SelectStmt::Test t;
                    if (acceptWord("is")) {
                        t.kind = SelectStmt::Test::Compare;
                        t.op = compareOp();
                        t.a = addExpr();
                    } else {
                        t.a = expression();
                        if (acceptWord("to")) {
                            t.kind = SelectStmt::Test::Range;
                            t.b = expression();
                        }
                    }
                    c.tests.push_back(std::move(t));
                } while (acceptSym(","));
            }
            expectEndOfStatement();
            c.body = block();
            bool wasElse = c.isElse;
            s->clauses.push_back(std::move(c));
            if (wasElse) break;
        }
        expectEnd("select", kw.pos);
        return s;
    }

    Op compareOp() {
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        for (auto& [s, op] : ops) {
            if (acceptSym(s)) return op;
        }
        fail(at(), "a comparison operator after 'Case Is'");
    }

    StmtPtr forStmt() {
        const Token& kw = take();
        if (acceptWord("each")) {
            auto s = std::make_unique<ForEachStmt>(kw.pos);
            const Token& n = name("a loop variable after 'For Each'");
            s->var = n.text;
            s->lower = n.lower;
            s->varPos = n.pos;
            if (acceptWord("as")) s->declared = typeName();
            expectWord("in", "'In' after the loop variable");
            s->array = expression();
            expectEndOfStatement();
            s->body = block();
            expectNext(s->lower, kw.pos);
            return s;
        }
        auto s = std::make_unique<ForStmt>(kw.pos);
        const Token& n = name("a loop variable after 'For'");
        s->var = n.text;
        s->lower = n.lower;
        s->varPos = n.pos;
        if (acceptWord("as")) s->declared = typeName();
        expectSym("=");
        s->from = expression();
        if (acceptWord("downto")) s->down = true;
        else expectWord("to", "'To' or 'DownTo' in the For statement");
        s->to = expression();
        if (acceptWord("step")) s->step = expression();
        expectEndOfStatement();
        s->body = block();
        expectNext(s->lower, kw.pos);
        return s;
    }

    void expectNext(const std::string& var, Pos open) {
        if (!isWord("next")) fail(at(), "'Next' to close the For loop opened at line " + std::to_string(open.line));
        take();
        if (at().kind == Tok::Word && !atEndOfStatement()) {
            const Token& v = take();
            if (v.lower != var) failAt(v.pos, "expected 'Next " + var + "' or 'Next', found 'Next " + v.text + "'");
        }
        expectEndOfStatement();
    }

    StmtPtr whileStmt() {
        const Token& kw = take();
        auto s = std::make_unique<WhileStmt>(kw.pos);
        s->cond = expression();
        expectEndOfStatement();
        s->body = block();
        if (acceptWord("wend")) {
            expectEndOfStatement();
        } else if (isWord("end")) {
            expectEnd("while", kw.pos);
        } else {
            fail(at(), "'Wend' to close the While loop opened at line " + std::to_string(kw.pos.line));
        }
        return s;
    }

    StmtPtr doStmt() {
        const Token& kw = take();
        auto s = std::make_unique<DoStmt>(kw.pos);
        if (isWord("until") || isWord("while")) {
            s->preUntil = take().lower == "until";
            s->preCond = expression();
        }
        expectEndOfStatement();
        s->body = block();
        if (!acceptWord("loop")) fail(at(), "'Loop' to close the Do loop opened at line " + std::to_string(kw.pos.line));
        if (isWord("until") || isWord("while")) {
            if (s->preCond) failAt(at().pos, "a Do loop has its condition either after 'Do' or after 'Loop'");
            s->postUntil = take().lower == "until";
            s->postCond = expression();
        }
        expectEndOfStatement();
        return s;
    }

    StmtPtr exitStmt() {
        const Token& kw = take();
        bool cont = kw.lower == "continue";
        auto s = std::make_unique<ExitStmt>(cont ? StmtKind::Continue : StmtKind::Exit, kw.pos);
        static const std::set<std::string> exits = {"for", "while", "do", "sub", "function"};
        if (at().kind == Tok::Word && exits.count(at().lower)) {
            s->target = take().lower;
            if (cont && (s->target == "sub" || s->target == "function"))
                failAt(prev().pos, "expected 'For', 'While' or 'Do' after Continue");
        }
        endSimple();
        return s;
    }

    StmtPtr tryStmt() {
        const Token& kw = take();
        auto s = std::make_unique<TryStmt>(kw.pos);
        expectEndOfStatement();
        s->body = block();
        while (isWord("catch")) {
            TryStmt::Catch c;
            c.pos = take().pos;
            if (at().kind == Tok::Word && !atEndOfStatement()) {
                const Token& n = name("a variable name after Catch");
                if (acceptWord("as")) {
                    c.var = n.text;
                    c.lower = n.lower;
                    c.type = typeName();
                } else {
                    c.var = n.text;
                    c.lower = n.lower;
                }
            }
            expectEndOfStatement();
            c.body = block();
            s->catches.push_back(std::move(c));
        }
        if (acceptWord("finally")) {
            s->hasFinally = true;
            expectEndOfStatement();
            s->finally = block();
        }
        if (s->catches.empty() && !s->hasFinally) fail(at(), "'Catch' or 'Finally' in the Try block opened at line " + std::to_string(kw.pos.line));
        expectEnd("try", kw.pos);
        return s;
    }

    // Expressions

    void args(std::vector<ExprPtr>& out) {
        expectSym("(");
        if (acceptSym(")")) return;
        do out.push_back(expression());
        while (acceptSym(","));
        if (!acceptSym(")")) fail(at(), "',' or ')' in the argument list");
    }

public:
    ExprPtr expression() { return orExpr(); }

private:
    ExprPtr orExpr() {
        ExprPtr l = andExpr();
        while (isWord("or") || isWord("xor")) {
            const Token& t = take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, t.lower == "or" ? Op::Or : Op::Xor, std::move(l), andExpr());
        }
        return l;
    }
    ExprPtr andExpr() {
        ExprPtr l = notExpr();
        while (isWord("and")) {
            const Token& t = take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, Op::And, std::move(l), notExpr());
        }
        return l;
    }
    ExprPtr notExpr() {
        Nest nest(*this);
        if (isWord("not")) {
            const Token& t = take();
            return std::make_unique<UnaryExpr>(t.pos, Op::Not, notExpr());
        }
        return compareExpr();
    }
    ExprPtr compareExpr() {
        ExprPtr l = addExpr();
        while (true) {
            const Token& t = at();
            Op op;
            if (t.sym("=")) op = Op::Eq;
            else if (t.sym("<>")) op = Op::Ne;
            else if (t.sym("<")) op = Op::Lt;
            else if (t.sym("<=")) op = Op::Le;
            else if (t.sym(">")) op = Op::Gt;
            else if (t.sym(">=")) op = Op::Ge;
            else if (t.is("is")) op = Op::Is;
            else if (t.is("isa")) {
                take();
                auto e = std::make_unique<IsAExpr>(t.pos, std::move(l));
                e->type = typeName();
                l = std::move(e);
                continue;
            } else {
                break;
            }
            take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, op, std::move(l), addExpr());
        }
        return l;
    }
    ExprPtr addExpr() {
        ExprPtr l = mulExpr();
        while (isSym("+") || isSym("-")) {
            const Token& t = take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, t.lower == "+" ? Op::Add : Op::Sub, std::move(l), mulExpr());
        }
        return l;
    }
    ExprPtr mulExpr() {
        ExprPtr l = unaryExpr();
        while (true) {
            const Token& t = at();
            Op op;
            if (t.sym("*")) op = Op::Mul;
            else if (t.sym("/")) op = Op::Div;
            else if (t.sym("\\")) op = Op::IntDiv;
            else if (t.is("mod")) op = Op::Mod;
            else break;
            take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, op, std::move(l), unaryExpr());
        }
        return l;
    }
    ExprPtr unaryExpr() {
        Nest nest(*this);
        if (isSym("-")) {
            const Token& t = take();
            return std::make_unique<UnaryExpr>(t.pos, Op::Neg, unaryExpr());
        }
        if (isSym("+")) {
            take();
            return unaryExpr();
        }
        return powExpr();
    }
    ExprPtr powExpr() {
        ExprPtr l = postfix();
        while (isSym("^")) {
            const Token& t = take();
            countOperator();
            l = std::make_unique<BinaryExpr>(t.pos, Op::Pow, std::move(l), powOperand());
        }
        return l;
    }
    ExprPtr powOperand() {
        Nest nest(*this);
        if (isSym("-")) {
            const Token& t = take();
            return std::make_unique<UnaryExpr>(t.pos, Op::Neg, powOperand());
        }
        return postfix();
    }

    ExprPtr member(ExprPtr object) {
        const Token& dot = take();
        const Token& n = at();
        if (n.kind != Tok::Word) fail(n, "a member name after '.'");
        take();
        (void)dot;
        return std::make_unique<MemberExpr>(n.pos, std::move(object), n.text, n.lower);
    }

    ExprPtr postfix() {
        ExprPtr e = primary();
        while (true) {
            if (isSym(".") || isSym("(")) countOperator();
            if (isSym(".")) {
                e = member(std::move(e));
            } else if (isSym("(")) {
                Pos p = at().pos;
                auto c = std::make_unique<CallExpr>(e->pos, std::move(e));
                (void)p;
                args(c->args);
                e = std::move(c);
            } else {
                break;
            }
        }
        return e;
    }

    ExprPtr primary() {
        Nest nest(*this);
        const Token& t = at();
        switch (t.kind) {
            case Tok::Integer: {
                take();
                auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Integer);
                l->integer = t.integer;
                return l;
            }
            case Tok::Double: {
                take();
                auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Double);
                l->number = t.number;
                return l;
            }
            case Tok::Color: {
                take();
                auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Color);
                l->integer = t.integer;
                return l;
            }
            case Tok::String: {
                take();
                auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::String);
                l->text = t.text;
                return l;
            }
            case Tok::Symbol:
                if (t.sym("(")) {
                    take();
                    ExprPtr e = expression();
                    if (!acceptSym(")")) fail(at(), "')'");
                    return e;
                }
                break;
            case Tok::Word: {
                if (t.is("true") || t.is("false")) {
                    take();
                    auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Boolean);
                    l->integer = t.lower == "true";
                    return l;
                }
                if (t.is("nil")) {
                    take();
                    return std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Nil);
                }
                if (t.is("new")) {
                    take();
                    auto n = std::make_unique<NewExpr>(t.pos);
                    n->type = typeName(false);
                    if (isSym("(")) args(n->args);
                    return n;
                }
                if (t.is("me") || t.is("self") || t.is("super")) return primaryName();
                if (IsReservedWord(t.lower)) break;
                take();
                return std::make_unique<NameExpr>(t.pos, t.text, t.lower);
            }
            default: break;
        }
        fail(t, "an expression");
    }

    // Deep nesting and very long expressions would exhaust the stack of the
    // recursive passes that follow; such programs are refused.
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxOperators = 2000;
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth)
                p.failAt(p.at().pos, "nested too deeply: more than " + std::to_string(kMaxDepth) + " levels");
        }
        ~Nest() { --p.depth_; }
    };
    void countOperator() {
        if (++operators_ > kMaxOperators)
            failAt(at().pos, "expression too long: more than " + std::to_string(kMaxOperators) + " operators");
    }

    std::string_view src_;
    const std::string& file_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int singleLine_ = 0;
    int depth_ = 0;
    int operators_ = 0;
};

}  // namespace

Program Parse(std::string_view source, const std::string& file) { return Parser(source, file).run(); }

}  // namespace rblang
