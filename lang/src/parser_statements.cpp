#include "parser_impl.h"

#include <set>

namespace rblang {
namespace parsing {

bool Parser::atBlockEnd() const {
    const Token& t = at();
    if (t.kind == Tok::End) return true;
    if (t.kind != Tok::Word) return false;
    static const std::set<std::string> ends = {"end", "else", "elseif", "next", "wend", "loop", "case", "catch", "finally"};
    return ends.count(t.lower) != 0;
}

Block Parser::block() {
    Block b;
    while (true) {
        skipNewlines();
        if (atBlockEnd()) break;
        if (isWord("sub") || isWord("function") || isWord("class") || isWord("interface") || (isWord("module") && at(1).kind == Tok::Word))
            failAt(at().pos, "'" + at().text + "' cannot be declared inside a block");
        b.push_back(statement());
    }
    return b;
}

StmtPtr Parser::statement() {
    Nest nest(*this);
    operators_ = 0;
    const Token& t = at();
    if (t.kind == Tok::Word) {
        const std::string& w = t.lower;
        if (w == "dim" || w == "var") return dim();
        if (w == "static" && at(1).kind == Tok::Word && (at(2).is("as") || at(2).sym("(") || at(2).sym(","))) {
            StmtPtr d = dim();
            static_cast<DimStmt&>(*d).isStatic = true;
            return d;
        }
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

void Parser::endSimple() {
    if (singleLine_ > 0 && isWord("else")) return;
    expectEndOfStatement();
}

StmtPtr Parser::simple() {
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

ExprPtr Parser::primaryName() {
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

ExprPtr Parser::parenlessCall(ExprPtr callee) {
    if (callee->kind == ExprKind::Call && static_cast<CallExpr&>(*callee).parens && atEndOfStatement())
        return callee;
    auto c = std::make_unique<CallExpr>(callee->pos, std::move(callee));
    c->parens = false;
    do c->args.push_back(expression());
    while (acceptSym(","));
    return c;
}

void Parser::checkAssignable(const Expr& e) const {
    if (e.kind == ExprKind::Name || e.kind == ExprKind::Member) return;
    if (e.kind == ExprKind::Call) {
        const auto& c = static_cast<const CallExpr&>(e);
        if (c.parens && (c.callee->kind == ExprKind::Name || c.callee->kind == ExprKind::Member)) return;
    }
    failAt(e.pos, "cannot assign to this expression: expected a variable, array element or property");
}

StmtPtr Parser::dim(bool keyword) {
    const Token& kw = keyword ? take() : at();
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

StmtPtr Parser::redim() {
    const Token& kw = take();
    auto r = std::make_unique<ReDimStmt>(kw.pos);
    if ((isWord("me") || isWord("self")) && at(1).sym(".")) {
        r->target = std::make_unique<Expr>(ExprKind::Me, take().pos);
    } else {
        const Token& n = name("an array name after ReDim");
        r->target = std::make_unique<NameExpr>(n.pos, n.text, n.lower);
    }
    // ReDim Me.Items(5), ReDim obj.Items(5): an array property.
    while (isSym(".") && at(1).kind == Tok::Word) {
        take();
        const Token& m = take();
        r->target = std::make_unique<MemberExpr>(m.pos, std::move(r->target), m.text, m.lower);
    }
    expectSym("(");
    r->bounds.push_back(expression());
    if (isSym(",")) failAt(at().pos, "arrays have one dimension: expected ')'");
    expectSym(")");
    endSimple();
    return r;
}

StmtPtr Parser::ifStmt() {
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

Block Parser::lineStatements() {
    Block b;
    while (true) {
        b.push_back(statement());
        if (isWord("else")) break;
        if (prev().kind == Tok::Newline && prev().colon && !atEndOfStatement()) continue;
        break;
    }
    return b;
}

StmtPtr Parser::selectStmt() {
    const Token& kw = take();
    expectWord("case", "'Case' after Select");
    auto s = std::make_unique<SelectStmt>(kw.pos);
    s->subject = expression();
    expectEndOfStatement();
    skipNewlines();
    // A bare Else stands for Case Else.
    while (isWord("case") || isWord("else")) {
        SelectStmt::Clause c;
        const bool bareElse = isWord("else");
        c.pos = take().pos;
        if (bareElse || acceptWord("else")) {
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

Op Parser::compareOp() {
    static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                     {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
    for (auto& [s, op] : ops) {
        if (acceptSym(s)) return op;
    }
    fail(at(), "a comparison operator after 'Case Is'");
}

StmtPtr Parser::forStmt() {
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

void Parser::expectNext(const std::string& var, Pos open) {
    if (!isWord("next")) fail(at(), "'Next' to close the For loop opened at line " + std::to_string(open.line));
    take();
    if (at().kind == Tok::Word && !atEndOfStatement()) {
        const Token& v = take();
        if (v.lower != var) failAt(v.pos, "expected 'Next " + var + "' or 'Next', found 'Next " + v.text + "'");
    }
    expectEndOfStatement();
}

StmtPtr Parser::whileStmt() {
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

StmtPtr Parser::doStmt() {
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

StmtPtr Parser::exitStmt() {
    const Token& kw = take();
    bool cont = kw.lower == "continue";
    auto s = std::make_unique<ExitStmt>(cont ? StmtKind::Continue : StmtKind::Exit, kw.pos);
    static const std::set<std::string> exits = {"for", "while", "do", "sub", "function"};
    if (at().kind == Tok::Word && exits.count(at().lower)) {
        s->target = take().lower;
        if (cont && (s->target == "sub" || s->target == "function"))
            failAt(prev().pos, "expected 'For', 'While' or 'Do' after Continue");
        if (s->target == "for" && at().kind == Tok::Word && !isWord("else")) s->var = take().lower;
    }
    endSimple();
    return s;
}

StmtPtr Parser::tryStmt() {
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

}  // namespace parsing
}  // namespace rblang
