// The recursive-descent parser, shared by its parts: parser_tokens.cpp
// (token access and errors), parser_declarations.cpp (the program, Subs,
// classes and interfaces), parser_statements.cpp and parser_expressions.cpp.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "directives.h"
#include "lexer.h"
#include "parser.h"

namespace rblang {
namespace parsing {

class Parser {
public:
    Parser(std::string_view src, const std::string& file) : src_(src), file_(file), toks_(Lex(src, file)) {
        ApplyDirectives(toks_, file);
    }

    Program run();
private:
    // Token access
    const Token& at(size_t k = 0) const;
    const Token& prev() const { return toks_[pos_ > 0 ? pos_ - 1 : 0]; }
    const Token& take();
    bool isWord(std::string_view w, size_t k = 0) const { return at(k).is(w); }
    bool isSym(std::string_view s) const { return at().sym(s); }
    bool acceptWord(std::string_view w);
    bool acceptSym(std::string_view s);
    bool atEndOfStatement() const { return at().kind == Tok::Newline || at().kind == Tok::End; }

    [[noreturn]] void fail(const Token& t, const std::string& expected) const;
    [[noreturn]] void failAt(Pos p, const std::string& msg) const { throw SourceError(file_, p, msg); }

    void expectWord(std::string_view w, const std::string& what);
    void expectSym(std::string_view s);
    void expectEndOfStatement();
    void skipNewlines();
    const Token& name(const std::string& what);

    // Top level

    void topLevel(Program& p);
    void skipModifiers();
    // Class, Interface or Module (module: the one holding it); false when none starts here.
    bool declaration(Program& p, const std::string& module);
    void moduleDecl(Program& p);
    std::unique_ptr<EnumDecl> enumDecl(const std::string& owner);
    TypeName typeName(bool allowArray = true);
    void params(std::vector<Param>& out);
    size_t prevEnd() const { return pos_ > 0 ? toks_[pos_ - 1].end : 0; }

    // Sub/Function/Event header and body. interfaceOnly: no body.
    // Members of classes and interfaces may take keyword names ("Step", "Next"):
    // callers always reach them after a '.'.
    std::unique_ptr<FunctionDecl> function(bool interfaceOnly, bool member = false);

    // Expects "End <word>" closing a block opened at `open`.
    void expectEnd(const std::string& word, Pos open);
    std::unique_ptr<ClassDecl> classDecl(Program* prog = nullptr);
    std::unique_ptr<InterfaceDecl> interfaceDecl();
    bool computedProperty(std::vector<std::unique_ptr<FunctionDecl>>& into, PropertyDecl& p, bool shared, const char* endWord);
    bool computedAhead() const;

    // Statements

    bool atBlockEnd() const;
    Block block();
    StmtPtr statement();

    // A statement in a one-line If ends at 'Else' too.
    void endSimple();

    // Assignment or call.
    StmtPtr simple();
    ExprPtr primaryName();
    ExprPtr parenlessCall(ExprPtr callee);
    void checkAssignable(const Expr& e) const;
    std::unique_ptr<ConstStmt> constStmt(Pos p);
    StmtPtr dim(bool keyword = true);  // keyword: Dim/Var/Property comes first
    StmtPtr redim();
    StmtPtr ifStmt();
    Block lineStatements();
    StmtPtr selectStmt();
    Op compareOp();
    StmtPtr forStmt();
    void expectNext(const std::string& var, Pos open);
    StmtPtr whileStmt();
    StmtPtr doStmt();
    StmtPtr exitStmt();
    StmtPtr tryStmt();

    // Expressions

    void args(std::vector<ExprPtr>& out);
public:
    ExprPtr expression() { return orExpr(); }

private:
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr compareExpr();
    ExprPtr addExpr();
    ExprPtr mulExpr();
    ExprPtr unaryExpr();
    ExprPtr powExpr();
    ExprPtr powOperand();
    ExprPtr member(ExprPtr object);
    ExprPtr postfix();
    ExprPtr primary();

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
    void countOperator();
    std::string_view src_;
    const std::string& file_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int singleLine_ = 0;
    int depth_ = 0;
    int operators_ = 0;

};

}  // namespace parsing
}  // namespace rblang
