// Calls into plug-in code and function pointers for host code, both by
// libffi from the declared types.
#pragma once
#include <ffi.h>

#include <functional>
#include <memory>
#include <vector>

#include "internal.h"

namespace rbhost {

// One C-level parameter or result.
struct CParam {
    enum Kind { Value, IntPtr } kind = Value;
    TypeRef type;  // for Value; Nil type means void (results only)
    bool byRef = false;
    static CParam Self() { CParam p; p.type.type = Type::Object; return p; }
    static CParam Param() { CParam p; p.kind = IntPtr; return p; }
    static CParam Of(const TypeRef& t, bool byRef = false) { CParam p; p.type = t; p.byRef = byRef; return p; }
};

struct FfiSignature {
    std::vector<CParam> params;
    CParam result;
    std::vector<ffi_type*> argTypes;
    ffi_cif cif{};
    bool ok = false;
    bool direct = false;  // called without libffi (see DirectCallable)
};

std::shared_ptr<FfiSignature> MakeSignature(std::vector<CParam> params, CParam result);

// Calls fn with self (when given, the signature's first parameter) and the
// values converted to the signature's C types. ByRef values are written back.
// Throws CallError on a type that cannot pass.
Value CallC(Runtime::Impl& impl, void* fn, FfiSignature& sig, const Value* self, std::vector<Value>& values);

// A C function with the signature that forwards to host code. The address
// lives for the process.
using ClosureTarget = std::function<Value(std::vector<Value>& args)>;
void* MakeClosure(std::shared_ptr<FfiSignature> sig, ClosureTarget target);

// C parameter list of a declaration, object first when withSelf.
std::vector<CParam> ParamsOf(const Declaration& d, bool withSelf);
CParam ResultOf(const Declaration& d);

}  // namespace rbhost
