// Helpers for defining the built-in classes.
#pragma once
#include "internal.h"

namespace rbhost {

ClassInfo* NewBuiltinClass(Runtime::Impl& impl, const std::string& name, const std::string& superName);
void AddBuiltinMethod(ClassInfo* cls, const std::string& declaration, HostCode code,
                      HostCode setterCode = nullptr);
void AddSharedMethod(ClassInfo* cls, const std::string& declaration, HostCode code);
void AddBuiltinProperty(ClassInfo* cls, const std::string& declaration,
                        std::function<Value(const Value&)> get,
                        std::function<void(const Value&, Value)> set = nullptr);
void AddBuiltinGlobal(Runtime::Impl& impl, const std::string& declaration, HostCode code);

}  // namespace rbhost
