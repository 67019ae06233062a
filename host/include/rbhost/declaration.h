// Declarations as plug-ins and host code write them:
// "Read(count as Integer, ByRef s as String = \"x\") as String".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rbhost/value.h"

namespace rbhost {

// A declared type: a value type, or an object type named by class.
struct TypeRef {
    Type type = Type::Nil;  // Nil means "no type" (no result)
    std::string className;  // for Object: the class or interface name as written
    bool isArray = false;
    bool isVoid() const { return type == Type::Nil && !isArray; }
    std::string text() const;
};

struct Parameter {
    std::string name;
    TypeRef type;
    bool byRef = false;
    bool assigns = false;
    std::optional<std::string> defaultText;  // literal text as written
};

struct Declaration {
    std::string name;
    std::vector<Parameter> params;
    TypeRef result;
    bool hasParens = false;
    size_t requiredCount() const;
};

// Parses a method, event or property declaration ("Port as Integer" gives a
// declaration with no parameters and that result). Throws CallError.
Declaration ParseDeclaration(std::string_view text);
TypeRef ParseTypeName(std::string_view name);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);

}  // namespace rbhost
