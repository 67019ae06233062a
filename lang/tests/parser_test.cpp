// The lexer and parser alone: literals, line structure, and the places and
// wording of syntax errors.
#include <gtest/gtest.h>

#include "lexer.h"
#include "parser.h"

namespace rblang {
namespace {

TEST(Lexer, Literals) {
    auto t = Lex("x = &hFF + &b101 + &o17 + 1.5e3 + \"a\"\"b\" + &cFF8000 + &hFFFFFFFF", "t.rbs");
    ASSERT_GE(t.size(), 16u);
    EXPECT_EQ(t[2].integer, 255);
    EXPECT_EQ(t[4].integer, 5);
    EXPECT_EQ(t[6].integer, 15);
    EXPECT_EQ(t[8].kind, Tok::Double);
    EXPECT_DOUBLE_EQ(t[8].number, 1500.0);
    EXPECT_EQ(t[10].text, "a\"b");
    EXPECT_EQ(t[12].kind, Tok::Color);
    EXPECT_EQ(t[12].integer, 0xFF8000);
    EXPECT_EQ(t[14].integer, -1);  // eight hex digits are a 32-bit pattern
}

// Integer literals follow rbhost/integer_literal.h: hex patterns, 0x, and a
// literal outside Int64 is an error rather than a wrapped number.
TEST(Lexer, IntegerLiteralsOfTheSharedReading) {
    const struct {
        const char* text;
        int64_t value;
    } values[] = {
        {"9223372036854775807", INT64_MAX}, {"0x1F", 31}, {"&h0FFFFFFFF", 0xFFFFFFFFLL},
        {"&hFFFFFFFFFFFFFFFF", -1}, {"&o37777777777", -1}, {"&h0000000000000000FF", 255},
    };
    for (const auto& v : values) {
        auto t = Lex(v.text, "t.rbs");
        ASSERT_EQ(t[0].kind, Tok::Integer) << v.text;
        EXPECT_EQ(t[0].integer, v.value) << v.text;
        EXPECT_EQ(t[0].text, v.text);
    }
    const struct {
        const char* text;
        const char* message;
    } errors[] = {
        {"9223372036854775808", "t.rbs:1:1: error: integer literal out of range: 9223372036854775808"},
        {"&h10000000000000000", "t.rbs:1:1: error: integer literal out of range: &h10000000000000000"},
        {"&o9", "t.rbs:1:1: error: digit '9' is not valid after &o"},
        {"&hFG", "t.rbs:1:1: error: digit 'G' is not valid after &h"},
        {"x = &h", "t.rbs:1:5: error: expected digits after &h"},
        {"0x", "t.rbs:1:1: error: expected digits after 0x"},
        {"&hF_", "t.rbs:1:1: error: malformed number: unexpected '_'"},
        {"&q1", "t.rbs:1:1: error: expected &h, &b, &o or &c"},
    };
    for (const auto& e : errors) {
        try {
            Lex(e.text, "t.rbs");
            ADD_FAILURE() << "no error for: " << e.text;
        } catch (const SourceError& x) {
            EXPECT_EQ(std::string(x.what()), e.message) << e.text;
        }
    }
}

TEST(Lexer, CommentsContinuationAndColons) {
    auto t = Lex("a = 1 ' one\nRem two\nb = _\n  2 // three\nc = 3 : d = 4", "t.rbs");
    std::string words;
    int lines = 0;
    for (const Token& k : t) {
        if (k.kind == Tok::Word) words += k.lower;
        if (k.kind == Tok::Newline) ++lines;
    }
    EXPECT_EQ(words, "abcd");
    EXPECT_EQ(lines, 4);  // a; b (continued); c ':' d
    EXPECT_EQ(t.back().kind, Tok::End);
}

TEST(Parser, BuildsDeclarations) {
    Program p = Parse(
        "#plugin \"ZPXStringPlugin\"\n"
        "Interface I\n  Sub Go(x As Integer)\nEnd Interface\n"
        "Class C Inherits Object Implements I\n  Count As Integer = 2\n  Sub Go(x As Integer)\n  End Sub\n"
        "  Event Open()\n  End Event\nEnd Class\n"
        "Function F(ByRef a As String, b As Integer = -1) As String\n  Return a\nEnd Function\n"
        "Dim a(3) As String, n As Integer\nIf n = 0 Then Print \"z\" Else Print \"nz\"\n",
        "t.rbs");
    ASSERT_EQ(p.plugins.size(), 1u);
    EXPECT_EQ(p.plugins[0].name, "ZPXStringPlugin");
    ASSERT_EQ(p.classes.size(), 1u);
    EXPECT_EQ(p.classes[0]->properties.size(), 1u);
    EXPECT_EQ(p.classes[0]->methods.size(), 1u);
    EXPECT_EQ(p.classes[0]->events.size(), 1u);
    ASSERT_EQ(p.functions.size(), 1u);
    EXPECT_TRUE(p.functions[0]->params[0].byRef);
    EXPECT_EQ(p.functions[0]->params[1].defaultText, "-1");
    ASSERT_EQ(p.main.size(), 2u);
    auto& dim = static_cast<DimStmt&>(*p.main[0]);
    EXPECT_TRUE(dim.vars[0].type.isArray);
    EXPECT_FALSE(dim.vars[1].type.isArray);
    auto& branch = static_cast<IfStmt&>(*p.main[1]);
    EXPECT_EQ(branch.branches[0].body.size(), 1u);
    EXPECT_EQ(branch.otherwise.size(), 1u);
}

TEST(Parser, PrecedenceOfPowerAndNegation) {
    Program p = Parse("x = -2 ^ 2 * 3 + 1 = 13 And Not y\n", "t.rbs");
    auto& a = static_cast<AssignStmt&>(*p.main[0]);
    auto* andOp = static_cast<BinaryExpr*>(a.value.get());
    ASSERT_EQ(andOp->op, Op::And);
    auto* eq = static_cast<BinaryExpr*>(andOp->left.get());
    ASSERT_EQ(eq->op, Op::Eq);
    auto* plus = static_cast<BinaryExpr*>(eq->left.get());
    ASSERT_EQ(plus->op, Op::Add);
    auto* mul = static_cast<BinaryExpr*>(plus->left.get());
    ASSERT_EQ(mul->op, Op::Mul);
    auto* neg = static_cast<UnaryExpr*>(mul->left.get());
    ASSERT_EQ(neg->op, Op::Neg);  // -(2 ^ 2)
    EXPECT_EQ(static_cast<BinaryExpr*>(neg->operand.get())->op, Op::Pow);
    EXPECT_EQ(andOp->right->kind, ExprKind::Unary);
}

TEST(Parser, ErrorsNamePlaceAndExpectation) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"If x = 1\n  y = 2\nEnd If\n", "t.rbs:1:9: error: expected 'Then' after the If condition, found end of line"},
        {"For i = 1 To 3\n  x = i\n", "t.rbs:3:1: error: expected 'Next' to close the For loop opened at line 1, found end of file"},
        {"Dim s As String = \"abc\n", "t.rbs:1:19: error: unterminated string: expected '\"' before the end of the line"},
        {"x = (1 + 2\n", "t.rbs:1:11: error: expected ')', found end of line"},
        {"Sub S()\n  Return\n", "t.rbs:3:1: error: expected 'End Sub' to close the block opened at line 1, found end of file"},
        {"x = 1 +\n", "t.rbs:1:8: error: expected an expression, found end of line"},
        {"Dim a\n", "t.rbs:1:6: error: expected 'As' and the type of a, found end of line"},
        {"x = 3 $ 4\n", "t.rbs:1:7: error: unexpected character '$'"},
        {"Class C\n  Sub M()\n  End Sub\n", "t.rbs:4:1: error: expected 'End Class' to close class C, found end of file"},
        {"Function F()\nEnd Function\n", "t.rbs:1:13: error: expected 'As' and the result type of Function F, found end of line"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.source, "t.rbs");
            ADD_FAILURE() << "no error for: " << c.source;
        } catch (const SourceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.source;
        }
    }
}

TEST(Parser, RefusesNestingThatWouldExhaustTheStack) {
    std::string deep = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\n";
    std::string negs = "x = " + std::string(5000, '-') + "1\n";
    std::string blocks;
    for (int i = 0; i < 500; ++i) blocks += "If True Then\n";
    std::string longSum = "x = 1";
    for (int i = 0; i < 3000; ++i) longSum += " + 1";
    for (const std::string& src : {deep, negs, blocks}) {
        try {
            Parse(src, "t.rbs");
            ADD_FAILURE() << "accepted " << src.substr(0, 40);
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
    }
    try {
        Parse(longSum + "\n", "t.rbs");
        ADD_FAILURE() << "accepted a sum of 3000 terms";
    } catch (const SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("expression too long"), std::string::npos) << e.what();
    }
    Parse("x = ((((1))))\n" + std::string("y = 1") + std::string(" + 1") + "\n", "t.rbs");
}

}  // namespace
}  // namespace rblang
