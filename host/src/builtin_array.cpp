#include "builtin_classes.h"

namespace rbhost {
namespace {

struct ArrayState : BuiltinState {
    TypeRef elementType;
    std::vector<Value> items;
};

ClassInfo* gArrayClass = nullptr;

}  // namespace

void RegisterArrayClass(Runtime::Impl& impl) {
    gArrayClass = NewBuiltinClass(impl, "Array", "Object");
    gArrayClass->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<ArrayState>(); };
}

Value Runtime::newArray(const TypeRef& elementType, std::vector<Value> items) {
    HostObjectRecord* o = AllocateObject(gArrayClass);
    auto* st = static_cast<ArrayState*>(o->builtin.get());
    st->elementType = elementType;
    st->elementType.isArray = false;
    st->items = std::move(items);
    return Value::Object(Obj::Adopt(o));
}

std::vector<Value>* Runtime::arrayItems(const Value& array) {
    auto* st = BuiltinOf<ArrayState>(array.object());
    return st ? &st->items : nullptr;
}

TypeRef Runtime::arrayElementType(const Value& array) {
    auto* st = BuiltinOf<ArrayState>(array.object());
    return st ? st->elementType : TypeRef{};
}

}  // namespace rbhost
