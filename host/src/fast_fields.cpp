#include "rbhost/fast_fields.h"

#include "internal.h"

namespace rbhost {
namespace fast {

const void* ClassKey(const Value& v) { return v.type() == Type::Object ? v.object()->cls : nullptr; }

int FieldIndex(const void* classKey, std::string_view name) {
    for (auto* c = static_cast<const ClassInfo*>(classKey); c; c = c->super) {
        for (const auto& p : c->properties) {
            if (EqualsNoCase(p.name, name)) return p.scriptSlot >= 0 ? p.scriptSlot : -1;
        }
    }
    return -1;
}

const Value& Field(const Value& obj, int index) { return obj.object()->fields[static_cast<size_t>(index)]; }
Value& MutableField(const Value& obj, int index) { return obj.object()->fields[static_cast<size_t>(index)]; }

bool KeyIsA(const void* classKey, std::string_view className) {
    auto* cls = static_cast<const ClassInfo*>(classKey);
    if (!cls) return false;
    ClassInfo* want = Runtime::current().findClass(className);
    if (want && want->kind != ClassKind::Interface) return cls->isSubclassOf(want);
    return cls->implements(className);
}

}  // namespace fast
}  // namespace rbhost
