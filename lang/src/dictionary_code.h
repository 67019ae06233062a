// The members of a Dictionary, bound where the object is declared As Dictionary.
#pragma once
#include "code.h"

namespace rblang {

struct DictionaryCode : Code {
    enum Kind : uint8_t { Get, Set, Lookup, Has, Remove, Count, Clear, Keys, Values, Key };
    DictionaryCode(Pos p, Kind k, CodePtr d) : Code(p), op(k), dict(std::move(d)) {}
    Kind op;
    CodePtr dict;
    std::vector<CodePtr> args;
    Value eval(Interp& in) override;
    ArrayRef evalArray(Interp& in) override;  // Keys, Values
};

}  // namespace rblang
