// Executable statements.
#pragma once
#include <string>
#include <vector>

#include "ast.h"
#include "code.h"

namespace rblang {

struct EvalAction : Action {
    EvalAction(Pos p, CodePtr c) : Action(p), code(std::move(c)) {}
    CodePtr code;
    Flow exec(Interp& in) override;
};

struct AssignAction : Action {
    AssignAction(Pos p, CodePtr t, CodePtr v) : Action(p), target(std::move(t)), value(std::move(v)) {}
    CodePtr target, value;
    Flow exec(Interp& in) override;
};

// x = value for a local x of a plain value: straight into its slot.
struct LocalAssignAction : AssignAction {
    LocalAssignAction(Pos p, CodePtr t, CodePtr v, int s, TypeSpec ty)
        : AssignAction(p, std::move(t), std::move(v)), slot(s), type(std::move(ty)) {
        intOnly = type.type == rbhost::Type::Integer && type.kind == IntKind::None && !type.isArray;
    }
    int slot;
    TypeSpec type;
    bool intOnly = false;  // a plain Integer: an Integer value goes in as it is
    Flow exec(Interp& in) override;
};

// x = x + n and x = x - n for a local Integer x and a literal n.
struct LocalStepAction : LocalAssignAction {
    LocalStepAction(Pos p, CodePtr t, CodePtr v, int s, TypeSpec ty, int32_t by, bool add)
        : LocalAssignAction(p, std::move(t), std::move(v), s, std::move(ty)), step(by), adds(add) {}
    int32_t step;
    bool adds;
    Flow exec(Interp& in) override;
};
// The step action for x = value when value is x + n or x - n, else null.
std::unique_ptr<LocalAssignAction> MakeLocalStep(Pos p, CodePtr& t, CodePtr& v, int slot, const TypeSpec& type);

// x = value for a global x declared a plain Integer.
struct GlobalAssignAction : AssignAction {
    GlobalAssignAction(Pos p, CodePtr t, CodePtr v, int s, TypeSpec ty)
        : AssignAction(p, std::move(t), std::move(v)), slot(s), type(std::move(ty)) {}
    int slot;
    TypeSpec type;
    Flow exec(Interp& in) override;
};

struct MemberCode;
// obj.Field = value where obj is a variable: an Integer goes into an Integer field in place.
struct MemberAssignAction : AssignAction {
    MemberAssignAction(Pos p, CodePtr t, CodePtr v);
    MemberCode* member;
    Flow exec(Interp& in) override;
};

struct IndexCode;
// a(i) = value where a is a plain variable: Integers go in without a Value made.
struct IndexAssignAction : AssignAction {
    IndexAssignAction(Pos p, CodePtr t, CodePtr v);
    IndexCode* index;
    Flow exec(Interp& in) override;
};

// Dim a(n) As T / Dim a() As T / ReDim a(n)
struct ArrayDimAction : Action {
    ArrayDimAction(Pos p, CodePtr t, TypeSpec e) : Action(p), target(std::move(t)), element(std::move(e)) {}
    CodePtr target;
    TypeSpec element;
    CodePtr bound;  // null: empty
    bool resize = false;  // ReDim keeps the elements that remain
    Flow exec(Interp& in) override;
};

// The initialisers of Static variables: run by the first pass only.
struct OnceAction : Action {
    using Action::Action;
    bool done = false;
    Actions body;
    Flow exec(Interp& in) override;
};

struct IfAction : Action {
    using Action::Action;
    std::vector<std::pair<CodePtr, Actions>> branches;
    Actions otherwise;
    Flow exec(Interp& in) override;
};

struct SelectAction : Action {
    using Action::Action;
    struct Test {
        SelectStmt::Test::Kind kind;
        Op op;
        CodePtr a, b;
    };
    struct Clause {
        bool isElse = false;
        std::vector<Test> tests;
        Actions body;
    };
    CodePtr subject;
    std::vector<Clause> clauses;
    Flow exec(Interp& in) override;
};

struct ForAction : Action {
    using Action::Action;
    CodePtr var;          // an assignable variable
    int localSlot = -1;   // the variable's local slot when it is a local Integer
    CodePtr from, to, step;
    bool down = false;
    Actions body;
    Flow exec(Interp& in) override;
};

struct ForEachAction : Action {
    using Action::Action;
    CodePtr var, array;
    Actions body;
    Flow exec(Interp& in) override;
};

struct LocalStepAction;
struct WhileAction : Action {
    using Action::Action;
    CodePtr cond;
    Actions body;
    bool stepKnown = false;
    LocalStepAction* stepBody = nullptr;  // the body when it is one local step
    Flow exec(Interp& in) override;
};

struct DoAction : Action {
    using Action::Action;
    CodePtr preCond, postCond;
    bool preUntil = false, postUntil = false;
    Actions body;
    Flow exec(Interp& in) override;
};

// Exit/Continue of a loop (target is the loop's action), Exit Sub/Function.
struct JumpAction : Action {
    JumpAction(Pos p, Flow f, const void* t) : Action(p), flow(f), target(t) {}
    Flow flow;
    const void* target;
    Flow exec(Interp& in) override;
};

struct ReturnAction : Action {
    using Action::Action;
    CodePtr value;  // null for Sub
    TypeSpec type;
    Flow exec(Interp& in) override;
};

struct RaiseAction : Action {
    RaiseAction(Pos p, CodePtr v) : Action(p), value(std::move(v)) {}
    CodePtr value;
    Flow exec(Interp& in) override;
};

struct TryAction : Action {
    using Action::Action;
    struct Catch {
        std::string className;  // "" catches everything
        CodePtr var;            // null when unnamed
        Actions body;
    };
    Actions body;
    std::vector<Catch> catches;
    bool hasFinally = false;
    Actions finally;
    Flow exec(Interp& in) override;
};

}  // namespace rblang
