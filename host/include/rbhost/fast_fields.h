// Shortcuts for an interpreter's hot paths: a class's identity without its
// name, and the fields of program-class properties by index. The index of a
// name never changes for a class, so a caller may keep it with the class key.
#pragma once
#include <string_view>

#include "rbhost/value.h"

namespace rbhost {
namespace fast {

const void* ClassKey(const Value& v);  // null when v is not an object
// The field of property `name` in objects of the class with this key; -1 when
// it is not a field of a program's class (built-in or plug-in properties).
int FieldIndex(const void* classKey, std::string_view name);
// obj must be of a class whose FieldIndex gave `index`.
const Value& Field(const Value& obj, int index);
Value& MutableField(const Value& obj, int index);
// Runtime::isA for objects of the class with this key.
bool KeyIsA(const void* classKey, std::string_view className);

}  // namespace fast
}  // namespace rbhost
