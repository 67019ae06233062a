// The syntax tree of a host program as the parser builds it. The binder turns
// it into executable code (code.h) once plug-ins are loaded.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source_error.h"

namespace rblang {

// A type as written: "Integer", "String", "TCPEndpointZPX"; isArray for "()".
struct TypeName {
    std::string name;  // empty when none was written
    Pos pos;
    bool isArray = false;
    bool empty() const { return name.empty(); }
};

enum class ExprKind : uint8_t { Literal, Name, Me, Super, Member, Call, Unary, Binary, New, IsA };

enum class Op : uint8_t {
    Pow, Neg, Mul, Div, IntDiv, Mod, Add, Sub,
    Eq, Ne, Lt, Le, Gt, Ge, Is,
    Not, And, Or, Xor,
};
const char* OpText(Op op);

struct Expr {
    explicit Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
    ExprKind kind;
    Pos pos;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    enum Kind : uint8_t { Integer, Double, String, Boolean, Color, Nil } lit;
    LiteralExpr(Pos p, Kind k) : Expr(ExprKind::Literal, p), lit(k) {}
    int64_t integer = 0;  // Integer, Boolean, Color
    double number = 0;
    std::string text;  // String value
};

struct NameExpr : Expr {
    NameExpr(Pos p, std::string n, std::string l)
        : Expr(ExprKind::Name, p), name(std::move(n)), lower(std::move(l)) {}
    std::string name, lower;
};

struct MemberExpr : Expr {
    MemberExpr(Pos p, ExprPtr o, std::string n, std::string l)
        : Expr(ExprKind::Member, p), object(std::move(o)), name(std::move(n)), lower(std::move(l)) {}
    ExprPtr object;
    std::string name, lower;
};

// f(a, b), f a, b (statement form: parens false), o.M(a), a(i).
struct CallExpr : Expr {
    CallExpr(Pos p, ExprPtr c) : Expr(ExprKind::Call, p), callee(std::move(c)) {}
    ExprPtr callee;
    std::vector<ExprPtr> args;
    bool parens = true;
};

struct UnaryExpr : Expr {
    UnaryExpr(Pos p, Op o, ExprPtr e) : Expr(ExprKind::Unary, p), op(o), operand(std::move(e)) {}
    Op op;
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr(Pos p, Op o, ExprPtr a, ExprPtr b)
        : Expr(ExprKind::Binary, p), op(o), left(std::move(a)), right(std::move(b)) {}
    Op op;
    ExprPtr left, right;
};

struct NewExpr : Expr {
    explicit NewExpr(Pos p) : Expr(ExprKind::New, p) {}
    TypeName type;
    std::vector<ExprPtr> args;
};

struct IsAExpr : Expr {
    IsAExpr(Pos p, ExprPtr e) : Expr(ExprKind::IsA, p), operand(std::move(e)) {}
    ExprPtr operand;
    TypeName type;
};

// Statements

enum class StmtKind : uint8_t {
    Dim, Const, Assign, Call, If, Select, For, ForEach, While, Do, Exit, Continue, Return, Raise, Try, ReDim,
};

struct Stmt {
    Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}
    virtual ~Stmt() = default;
    StmtKind kind;
    Pos pos;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct DimVar {
    std::string name, lower;
    Pos pos;
    TypeName type;
    bool sized = false;          // Dim b(3) As String
    std::vector<ExprPtr> bounds;  // upper bounds when sized
    bool isNew = false;          // Dim o As New C(args)
    std::vector<ExprPtr> newArgs;
    ExprPtr init;
};

struct DimStmt : Stmt {
    explicit DimStmt(Pos p) : Stmt(StmtKind::Dim, p) {}
    std::vector<DimVar> vars;
    bool isStatic = false;  // Static: one variable for every call, set up by the first
    std::string module;  // a module's property: names are "module.name"
};

struct ConstStmt : Stmt {
    explicit ConstStmt(Pos p) : Stmt(StmtKind::Const, p) {}
    std::string name, lower;
    TypeName type;
    ExprPtr value;
    std::string module;  // a module's constant: lower is "module.name"
};

struct AssignStmt : Stmt {
    explicit AssignStmt(Pos p) : Stmt(StmtKind::Assign, p) {}
    ExprPtr target, value;
};

struct CallStmt : Stmt {
    explicit CallStmt(Pos p) : Stmt(StmtKind::Call, p) {}
    ExprPtr call;  // a CallExpr, or a Name/Member called without arguments
};

struct IfStmt : Stmt {
    explicit IfStmt(Pos p) : Stmt(StmtKind::If, p) {}
    struct Branch {
        ExprPtr cond;
        Block body;
    };
    std::vector<Branch> branches;
    Block otherwise;
};

struct SelectStmt : Stmt {
    explicit SelectStmt(Pos p) : Stmt(StmtKind::Select, p) {}
    struct Test {
        enum Kind : uint8_t { Equal, Range, Compare } kind = Equal;
        Op op = Op::Eq;  // Compare: Case Is < 5
        ExprPtr a, b;
    };
    struct Clause {
        Pos pos;
        bool isElse = false;
        std::vector<Test> tests;
        Block body;
    };
    ExprPtr subject;
    std::vector<Clause> clauses;
};

struct ForStmt : Stmt {
    explicit ForStmt(Pos p) : Stmt(StmtKind::For, p) {}
    std::string var, lower;
    Pos varPos;
    TypeName declared;  // For i As Integer = ...
    ExprPtr from, to, step;
    bool down = false;  // DownTo
    Block body;
};

struct ForEachStmt : Stmt {
    explicit ForEachStmt(Pos p) : Stmt(StmtKind::ForEach, p) {}
    std::string var, lower;
    Pos varPos;
    TypeName declared;
    ExprPtr array;
    Block body;
};

struct WhileStmt : Stmt {
    explicit WhileStmt(Pos p) : Stmt(StmtKind::While, p) {}
    ExprPtr cond;
    Block body;
};

struct DoStmt : Stmt {
    explicit DoStmt(Pos p) : Stmt(StmtKind::Do, p) {}
    ExprPtr preCond, postCond;  // either may be null
    bool preUntil = false, postUntil = false;
    Block body;
};

// Exit / Continue. Target: "" for the innermost loop, "for", "while", "do",
// "sub", "function" (Exit only).
struct ExitStmt : Stmt {
    ExitStmt(StmtKind k, Pos p) : Stmt(k, p) {}
    std::string target;
    std::string var;  // Continue For i, Exit For i: the loop of that variable (lower case)
};

struct ReturnStmt : Stmt {
    explicit ReturnStmt(Pos p) : Stmt(StmtKind::Return, p) {}
    ExprPtr value;
};

struct RaiseStmt : Stmt {
    explicit RaiseStmt(Pos p) : Stmt(StmtKind::Raise, p) {}
    ExprPtr value;
};

struct TryStmt : Stmt {
    explicit TryStmt(Pos p) : Stmt(StmtKind::Try, p) {}
    struct Catch {
        Pos pos;
        std::string var, lower;  // may be empty
        TypeName type;           // empty: any exception
        Block body;
    };
    Block body;
    std::vector<Catch> catches;
    bool hasFinally = false;
    Block finally;
};

struct ReDimStmt : Stmt {
    explicit ReDimStmt(Pos p) : Stmt(StmtKind::ReDim, p) {}
    ExprPtr target;
    std::vector<ExprPtr> bounds;
};

// Declarations

struct Param {
    std::string name, lower;
    Pos pos;
    TypeName type;
    bool byRef = false;
    bool assigns = false;
    bool extends = false;  // Extends: the method is called on this parameter, v.Method
    bool paramArray = false;  // ParamArray: the call's remaining arguments, as an array
    ExprPtr defaultValue;
    std::string defaultText;  // as written
};

struct FunctionDecl {
    enum Kind : uint8_t { Sub, Function, Event } kind = Sub;
    std::string name, lower;
    Pos pos;
    std::vector<Param> params;
    TypeName result;
    bool isShared = false;
    std::string module;  // lower-case name of the module holding it
    Block body;
};

struct PropertyDecl {
    std::string name, lower;
    Pos pos;
    TypeName type;
    ExprPtr init;
    ExprPtr bound;  // Table(255) As UInt32: an array of bound + 1 elements
    bool isShared = false;
};

struct ClassDecl {
    std::string name, lower;
    Pos pos;
    TypeName super;
    std::vector<TypeName> interfaces;
    std::vector<PropertyDecl> properties;
    std::vector<std::unique_ptr<FunctionDecl>> methods;
    std::vector<std::unique_ptr<FunctionDecl>> events;
    std::vector<std::unique_ptr<ConstStmt>> constants;
    std::string module;
};

struct InterfaceDecl {
    std::string name, lower;
    Pos pos;
    std::vector<std::unique_ptr<FunctionDecl>> methods;  // without bodies
};

// Enum Name [As Type] ... End Enum: constants of an integer type.
struct EnumDecl {
    std::string name, lower;
    Pos pos;
    TypeName base;  // empty: Integer
    struct Member {
        std::string name, lower;
        Pos pos;
        ExprPtr value;  // null: the one before plus 1
    };
    std::vector<Member> members;
    std::string owner;  // lower-case module or class holding it
};

struct PluginUse {
    std::string name;
    Pos pos;
};

struct Program {
    std::string file;
    std::vector<PluginUse> plugins;
    Block main;
    std::vector<std::unique_ptr<FunctionDecl>> functions;
    std::vector<std::unique_ptr<ClassDecl>> classes;
    std::vector<std::unique_ptr<InterfaceDecl>> interfaces;
    std::vector<std::unique_ptr<EnumDecl>> enums;
    std::vector<std::string> modules;  // lower-case names
    size_t moduleStatements = 0;       // module properties and constants lead `main`
};

}  // namespace rblang
