// Dictionary: keys of any value type (strings compared without ASCII case, as
// REALbasic compares them) to values of any type, in the order they were added.
// Host programs reach it through the language; the class itself offers Count
// and Clear to plug-ins and untyped calls.
#pragma once
#include <vector>

#include "rbhost/runtime.h"
#include "rbhost/value.h"

namespace rbhost {
namespace dictionary {

void Register(Runtime& rt);  // once; later calls do nothing
bool Is(const Value& v);
// Each raises NilObjectException for Nil and KeyNotFoundException for a missing key.
Value Get(const Value& d, const Value& key);
Value Lookup(const Value& d, const Value& key, const Value& fallback);
void Set(const Value& d, const Value& key, Value v);
bool Has(const Value& d, const Value& key);
void Remove(const Value& d, const Value& key);
int32_t Count(const Value& d);
void Clear(const Value& d);
Value KeyAt(const Value& d, int64_t index);  // OutOfBoundsException outside 0 to Count - 1
Value ValueAt(const Value& d, int64_t index);
std::vector<Value> Keys(const Value& d);
std::vector<Value> Values(const Value& d);

}  // namespace dictionary
}  // namespace rbhost
