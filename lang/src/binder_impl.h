// The binder's state and passes, shared by its three parts:
// binder_declarations.cpp (classes, functions, globals and what the runtime
// learns of them), binder_names.cpp (expressions and the names in them) and
// binder_statements.cpp.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "binder.h"
#include "builtin_functions.h"
#include "code.h"
#include "expr_code.h"
#include "interp.h"

namespace rblang {
namespace binding {

using rbhost::Type;

struct Var {
    enum Kind : uint8_t { Local, Global, Const } kind = Local;
    int slot = -1;
    TypeSpec type;
    Value value;
};
using Scope = std::unordered_map<std::string, Var>;

struct Context {
    FunctionCode* fn = nullptr;  // null for the main program
    ScriptClass* cls = nullptr;
    bool hasMe = false;
    std::vector<Scope> scopes;
    int next = 0, max = 0;
    struct Loop {
        std::string kind;
        const void* action;
        std::string var;  // a For loop's variable, lower case
    };
    std::vector<Loop> loops;
    bool topLevel = false;  // the main program's outermost block
    std::string module;     // lower-case name of the module whose code this is
};

class Binder {
public:
    Binder(Interp& in, Program& p) : in_(in), prog_(p), out_(std::make_unique<BoundProgram>()) {}

    std::unique_ptr<BoundProgram> run();
private:
    [[noreturn]] void fail(Pos p, const std::string& msg) const { throw SourceError(prog_.file, p, msg); }

    // Types

    TypeSpec resolveType(const TypeName& t);
    std::string resolveClassName(const TypeName& t, bool allowInterface);

    // Declarations

    void declareInterfaces();
    void declareClasses();
    std::unique_ptr<FunctionCode> signature(FunctionDecl& d, ScriptClass* owner);
    void declareFunctions();
    void declareMembers();

    // Top-level Dims are globals that Subs and classes see; top-level Consts too.
    void hoistGlobals();
    void registerWithRuntime();

    // Where an array is expected: a value that is not statically one (a
    // plug-in's result) is looked at when the program runs.
    static CodePtr asArray(CodePtr c);

    // Bodies

    void bindFunction(FunctionCode& f);
    void bindBodies();
    void bindMain();

    // Scopes

    Actions block(Block& stmts, bool keepTop);

    // A block nested in the statement being bound.
    Actions nested(Block& stmts);
    CodePtr declareLocal(const std::string& name, const std::string& lower, Pos pos, const TypeSpec& type);
    const Var* findLocal(const std::string& lower) const;
    const Var* findGlobal(const std::string& lower) const;
    CodePtr varCode(const Var& v, Pos pos);
    static CodePtr typed(CodePtr c, const TypeSpec& t);
    // The static integer kind of an operand (a 32-bit hex pattern counts as UInt32).
    static IntKind operandKind(const Code& c);
    // Whether c's declared class has Operator_ methods for the operators.
    bool hasOperators(Code& c) const;
    // A value about to be stored in a slot of type `target`.
    static CodePtr adapt(CodePtr value, const TypeSpec& target);
    // Str/Hex and friends of a sized or unsigned integer.
    static CodePtr kindArgument(const Builtin* b, CodePtr arg);

    // Whether the runtime can say what members objects of this declared class have.
    bool knownClass(const std::string& cls) const;

    // A member of a host or plug-in class (or of a script class's such superclass).
    CodePtr hostMember(CodePtr object, const std::string& cls, const std::string& nm, Pos pos, std::vector<ExprPtr>* args,
                       const Builtin* ext);
    CodePtr runtimeConstant(const std::string& cls, const std::string& nm, Pos pos);

    // Constants

    CodePtr constantCode(Expr& e);
    Value constantValue(ConstStmt& c);

    // Folds an operation of constants into a constant; leaves it to run time when it raises.
    CodePtr fold(CodePtr code);
    static bool isConst(const CodePtr& c) { return dynamic_cast<const ConstCode*>(c.get()) != nullptr; }

    // Expressions

    // An expression that gives a value; exprAny also takes calls of Subs (call statements).
    CodePtr expr(Expr& e);
    CodePtr exprAny(Expr& e);
    CodePtr scalar(Expr& e);
    CodePtr literal(LiteralExpr& l);

    // A member of the class being bound, used without Me.
    CodePtr classMember(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args, bool& found);

    // p(i) on an array property; other properties take no arguments.
    CodePtr indexed(CodePtr c, const std::string& nm, Pos pos, std::vector<ExprPtr>* args);
    static CodePtr propertyCode(CodePtr object, const PropertyInfo& p, Pos pos);
    CodePtr meCode(Pos pos) const;
    void needMe(Pos pos, const std::string& nm) const;
    static void markArray(Code& c, const std::vector<FunctionCode*>& fs);
    CodePtr dispatch(CodePtr object, const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args,
                     const std::vector<FunctionCode*>& ms);
    CodePtr scriptCall(const std::vector<FunctionCode*>& all, const std::string& nm, Pos pos, std::vector<ExprPtr>* args, bool viaSelf);
    static std::string arity(const std::vector<FunctionCode*>& fs);
    std::vector<CodePtr> argList(std::vector<ExprPtr>& args);
    RuntimeArgs runtimeArgs(std::vector<ExprPtr>* args);
    bool isValueName(const std::string& lower) const;
    bool isClassName(const std::string& nm, const std::string& lower) const;

    // A name, as a value (args null) or called with arguments.
    CodePtr resolveName(const std::string& nm, const std::string& lower, Pos pos, std::vector<ExprPtr>* args);
    static std::string countText(int lo, int hi);
    CodePtr builtinCall(const Builtin* b, Pos pos, std::vector<ExprPtr>* args);
    CodePtr variableUse(const Var& v, const std::string& nm, Pos pos, std::vector<ExprPtr>* args);
    CodePtr arrayBuiltin(const std::string& lower, Pos pos, std::vector<ExprPtr>* args);

    // The element type of Array(...): that of its first value when known.
    TypeSpec staticType(Code& c);
    CodePtr arrayArg(Expr& e, const char* fn);
    CodePtr name(NameExpr& n) { return resolveName(n.name, n.lower, n.pos, nullptr); }

    CodePtr call(CallExpr& c);

    // obj.Name or obj.Name(args)
    CodePtr member(MemberExpr& m, std::vector<ExprPtr>* args);
    ScriptClass* staticClass(Code& c) const;
    CodePtr staticMember(NameExpr& cls, MemberExpr& m, std::vector<ExprPtr>* args);
    CodePtr superCall(MemberExpr& m, std::vector<ExprPtr>* args);
    CodePtr arrayMethod(CodePtr array, MemberExpr& m, std::vector<ExprPtr>* args);
    // A member of a String, number or Boolean known before the program runs (null: not one).
    CodePtr valueMember(CodePtr& object, MemberExpr& m, std::vector<ExprPtr>* args);
    CodePtr newObject(NewExpr& n);

    // Statements

    ActionPtr statement(Stmt& s);
    CodePtr assignTarget(Expr& e);
    // x.Name(args) = value as a call of a method whose last parameter is Assigns (null: not one).
    CodePtr assignsCall(Expr& target, ExprPtr& value);
    // A member of a Dictionary: Value, Lookup, HasKey, Remove, Count, Keys, Values, Key, Clear.
    CodePtr dictionaryCall(CodePtr object, MemberExpr& m, std::vector<ExprPtr>* args, bool set);
    ActionPtr dim(DimStmt& d);
    ActionPtr ifStmt(IfStmt& s);
    ActionPtr selectStmt(SelectStmt& s);
    Actions loopBody(Block& body, const char* kind, const void* action, const std::string& var = {});
    CodePtr loopVariable(const std::string& nm, const std::string& lower, Pos pos, const TypeName& declared, TypeSpec* type);
    ActionPtr forStmt(ForStmt& s);
    ActionPtr forEach(ForEachStmt& s);
    ActionPtr jump(ExitStmt& s);
    ActionPtr returnStmt(ReturnStmt& s);
    ActionPtr tryStmt(TryStmt& t);
    Interp& in_;
    Program& prog_;
    std::unique_ptr<BoundProgram> out_;
    Context* ctx_ = nullptr;
    Scope globals_;
    int globalCount_ = 0;
    std::vector<std::pair<int, TypeSpec>> sharedSlots_;
    Actions sharedInits_;
    std::unordered_map<std::string, std::vector<FunctionCode*>> functions_;
    std::unordered_map<std::string, ScriptClass*> classes_;
    std::unordered_map<std::string, InterfaceDecl*> interfaces_;
    std::unordered_map<ScriptClass*, ClassDecl*> classDecls_;
    std::unordered_map<const FunctionCode*, FunctionDecl*> funcDecls_;
    std::unordered_map<ScriptClass*, std::vector<FunctionCode*>> eventsOf_;
    std::vector<ScriptClass*> classOrder_;
    std::unordered_map<std::string, bool> modules_;  // lower-case module names
    struct EnumInfo {
        std::string name;
        TypeSpec type;
        std::unordered_map<std::string, Value> values;
    };
    std::unordered_map<std::string, EnumInfo*> enums_;  // by lower name, and owner.name
    std::vector<std::unique_ptr<EnumInfo>> enumStore_;
    void declareEnums();
    // The enumeration an expression names: E, or M.E of a module or class.
    const EnumInfo* enumOf(const Expr& e) const;
    std::unordered_map<std::string, std::vector<FunctionCode*>> extensions_;  // Extends methods by lower name
    // v.Method(args) of an Extends method whose first parameter takes v (null: none).
    CodePtr extensionCall(CodePtr& object, MemberExpr& m, std::vector<ExprPtr>* args);
    // Module members seen first under their bare names, then as Module.Name.
    std::string moduleKey(const std::string& lower) const;
    CodePtr moduleMember(NameExpr& mod, MemberExpr& m, std::vector<ExprPtr>* args);

};

}  // namespace binding
}  // namespace rblang
