#include "dictionary_code.h"

#include "expr_code.h"
#include "interp.h"
#include "rbhost/dictionary.h"

namespace rblang {

namespace dict = rbhost::dictionary;

namespace {

int64_t IndexOf(Interp& in, const Value& v) {
    if (!v.isNumber()) in.raise(kTypeMismatch, "an index must be a number");
    return v.type() == rbhost::Type::Double || v.type() == rbhost::Type::Single ? static_cast<int64_t>(v.asDouble()) : v.asInt64();
}

}  // namespace

Value DictionaryCode::eval(Interp& in) {
    Value d = dict->eval(in);
    if (d.isNil()) in.raise(kNilObject, "the Dictionary is Nil");
    switch (op) {
        case Get: return dict::Get(d, args[0]->eval(in));
        case Set: {
            Value k = args[0]->eval(in);
            dict::Set(d, k, args[1]->eval(in));
            return Value();
        }
        case Lookup: {
            Value k = args[0]->eval(in);
            return dict::Lookup(d, k, args[1]->eval(in));
        }
        case Has: return Value::Boolean(dict::Has(d, args[0]->eval(in)));
        case Remove: dict::Remove(d, args[0]->eval(in)); return Value();
        case Count: return Value::Integer(dict::Count(d));
        case Clear: dict::Clear(d); return Value();
        case Key: return dict::KeyAt(d, IndexOf(in, args[0]->eval(in)));
        case Keys:
        case Values: break;
    }
    in.raise(kTypeMismatch, "Keys and Values are arrays");
}

ArrayRef DictionaryCode::evalArray(Interp& in) {
    Value d = dict->eval(in);
    if (d.isNil()) in.raise(kNilObject, "the Dictionary is Nil");
    ArrayRef a = NewArray(in, TypeSpec{}, -1);
    *a->items = op == Keys ? dict::Keys(d) : dict::Values(d);
    return a;
}

}  // namespace rblang
