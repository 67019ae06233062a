// Operator_ methods of the program's classes: a + b calls a.Operator_Add(b)
// (or b.Operator_AddRight(a)), comparisons call Operator_Compare, and
// Operator_Convert converts to and from a class where a value is assigned.
#pragma once
#include <string>

#include "ast.h"
#include "code.h"

namespace rblang {

// The method name an operator calls ("operator_add"); comparisons give "operator_compare".
std::string OperatorMethod(Op op, bool unary);

// An operator with an operand of a class that has Operator_ methods; right is null for Neg and Not.
struct OperatorCode : Code {
    OperatorCode(Pos p, Op o, CodePtr a, CodePtr b) : Code(p), op(o), left(std::move(a)), right(std::move(b)) {}
    Op op;
    CodePtr left, right;
    Value eval(Interp& in) override;
};

// If(condition, a, b)
struct ChoiceCode : Code {
    ChoiceCode(Pos p, CodePtr c, CodePtr a, CodePtr b) : Code(p), cond(std::move(c)), yes(std::move(a)), no(std::move(b)) {}
    CodePtr cond, yes, no;
    Value eval(Interp& in) override;
};

// Operator_Convert where a value meets a type it is not: true and `out` set when one ran.
bool ConvertByOperator(Interp& in, const Value& v, const TypeSpec& t, Value& out);

}  // namespace rblang
