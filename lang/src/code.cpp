#include "code.h"
#include "int_kinds.h"

namespace rblang {

std::string TypeSpec::text() const {
    std::string t = type == rbhost::Type::Object ? (className.empty() ? "Object" : className)
                    : kind != IntKind::None      ? IntKindName(kind)
                                                 : rbhost::TypeName(type);
    return isArray ? t + "()" : t;
}

size_t FunctionCode::requiredCount() const {
    size_t n = 0;
    for (const ParamInfo& p : params) {
        if (!p.defaultValue) n = &p - params.data() + 1;
    }
    return n;
}

std::string FunctionCode::declaration() const {
    std::string d = name + "(";
    for (size_t i = 0; i < params.size(); ++i) {
        const ParamInfo& p = params[i];
        if (i) d += ", ";
        if (p.byRef) d += "ByRef ";
        d += p.name + " as " + p.type.text();
        if (p.defaultValue && !p.defaultText.empty()) d += " = " + p.defaultText;
    }
    d += ")";
    if (hasResult) d += " as " + result.text();
    return d;
}

const PropertyInfo* ScriptClass::findProperty(const std::string& lower) const {
    for (const ScriptClass* c = this; c; c = c->super) {
        auto it = c->propertyIndex.find(lower);
        if (it != c->propertyIndex.end()) return &c->properties[it->second];
    }
    return nullptr;
}

const std::vector<FunctionCode*>* ScriptClass::findMethods(const std::string& lower) const {
    for (const ScriptClass* c = this; c; c = c->super) {
        auto it = c->methods.find(lower);
        if (it != c->methods.end()) return &it->second;
    }
    return nullptr;
}

const Value* ScriptClass::findConstant(const std::string& lower) const {
    for (const ScriptClass* c = this; c; c = c->super) {
        auto it = c->constants.find(lower);
        if (it != c->constants.end()) return &it->second;
    }
    return nullptr;
}

bool ScriptClass::implements(const std::string& lowerInterface) const {
    for (const ScriptClass* c = this; c; c = c->super) {
        for (const std::string& i : c->interfaces) {
            if (rbhost::Lower(i) == lowerInterface) return true;
        }
    }
    return false;
}

bool ScriptClass::hasHostBase() const {
    for (const ScriptClass* c = this; c; c = c->super) {
        if (!c->hostSuper.empty() && !rbhost::EqualsNoCase(c->hostSuper, "object")) return true;
    }
    return false;
}

}  // namespace rblang
