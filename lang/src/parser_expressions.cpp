#include "parser_impl.h"

namespace rblang {
namespace parsing {

void Parser::args(std::vector<ExprPtr>& out) {
    Nest nest(*this);  // a call's arguments are one level deeper
    expectSym("(");
    if (acceptSym(")")) return;
    do out.push_back(expression());
    while (acceptSym(","));
    if (!acceptSym(")")) fail(at(), "',' or ')' in the argument list");
}

ExprPtr Parser::orExpr() {
    ExprPtr l = andExpr();
    while (isWord("or") || isWord("xor")) {
        const Token& t = take();
        countOperator();
        l = std::make_unique<BinaryExpr>(t.pos, t.lower == "or" ? Op::Or : Op::Xor, std::move(l), andExpr());
    }
    return l;
}

ExprPtr Parser::andExpr() {
    ExprPtr l = notExpr();
    while (isWord("and")) {
        const Token& t = take();
        countOperator();
        l = std::make_unique<BinaryExpr>(t.pos, Op::And, std::move(l), notExpr());
    }
    return l;
}

ExprPtr Parser::notExpr() {
    if (isWord("not")) {
        Nest nest(*this);
        const Token& t = take();
        return std::make_unique<UnaryExpr>(t.pos, Op::Not, notExpr());
    }
    return compareExpr();
}

ExprPtr Parser::compareExpr() {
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

ExprPtr Parser::addExpr() {
    ExprPtr l = mulExpr();
    while (isSym("+") || isSym("-")) {
        const Token& t = take();
        countOperator();
        l = std::make_unique<BinaryExpr>(t.pos, t.lower == "+" ? Op::Add : Op::Sub, std::move(l), mulExpr());
    }
    return l;
}

ExprPtr Parser::mulExpr() {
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

ExprPtr Parser::unaryExpr() {
    if (isSym("-")) {
        Nest nest(*this);
        const Token& t = take();
        return std::make_unique<UnaryExpr>(t.pos, Op::Neg, unaryExpr());
    }
    if (isSym("+")) {
        Nest nest(*this);
        take();
        return unaryExpr();
    }
    return powExpr();
}

ExprPtr Parser::powExpr() {
    ExprPtr l = postfix();
    while (isSym("^")) {
        const Token& t = take();
        countOperator();
        l = std::make_unique<BinaryExpr>(t.pos, Op::Pow, std::move(l), powOperand());
    }
    return l;
}

ExprPtr Parser::powOperand() {
    if (isSym("-")) {
        Nest nest(*this);
        const Token& t = take();
        return std::make_unique<UnaryExpr>(t.pos, Op::Neg, powOperand());
    }
    return postfix();
}

ExprPtr Parser::member(ExprPtr object) {
    take();  // '.'
    const Token& n = at();
    if (n.kind != Tok::Word) fail(n, "a member name after '.'");
    take();
    return std::make_unique<MemberExpr>(n.pos, std::move(object), n.text, n.lower);
}

ExprPtr Parser::postfix() {
    ExprPtr e = primary();
    while (true) {
        if (isSym(".") || isSym("(")) countOperator();
        if (isSym(".")) {
            e = member(std::move(e));
        } else if (isSym("(")) {
            auto c = std::make_unique<CallExpr>(e->pos, std::move(e));
            args(c->args);
            e = std::move(c);
        } else {
            break;
        }
    }
    return e;
}

ExprPtr Parser::primary() {
    const Token& t = at();
    switch (t.kind) {
        case Tok::Integer: {
            take();
            auto l = std::make_unique<LiteralExpr>(t.pos, LiteralExpr::Integer);
            l->integer = t.integer;
            l->text = t.text;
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
                Nest nest(*this);  // each parenthesis is one level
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
            if (t.is("if") && at(1).sym("(")) {
                // If(condition, a, b): only the chosen value is worked out.
                take();
                auto c = std::make_unique<CallExpr>(t.pos, std::make_unique<NameExpr>(t.pos, "If", "if"));
                args(c->args);
                if (c->args.size() != 3) failAt(t.pos, "If(condition, a, b) takes 3 arguments, found " + std::to_string(c->args.size()));
                return c;
            }
            if (IsReservedWord(t.lower)) break;
            take();
            return std::make_unique<NameExpr>(t.pos, t.text, t.lower);
        }
        default: break;
    }
    fail(t, "an expression");
}

}  // namespace parsing
}  // namespace rblang
