// The host runtime as tests use it: one per process (plug-ins keep the
// resolver and cache the host version), made on first use from a setup,
// plug-ins loaded by deliverable name from the build, and short calls.
//
//   rbhost::Runtime& Host() {
//       static rbhost::Runtime& rt = rbtest::SharedRuntime({.plugins = {"PellumAES"}});
//       return rt;
//   }
//   Value e = rbtest::New("AES_ECB", {Value::Bytes(key)});
//   std::string out = rbtest::Bytes(rbtest::Call(e, "Encrypt", {Value::Bytes(data)}));
//
// or, as a gtest fixture: class AesHost : public rbtest::HostTest { ... } with
// AesHost() : HostTest({.plugins = {"PellumAES"}}) {}.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "rbhost/runtime.h"

namespace rbtest {

using rbhost::Value;

struct HostSetup {
    rbhost::Options options;           // pluginDir "": the build's plugins/
    std::vector<std::string> plugins;  // deliverable names or paths, loaded in order
    // Runs once, after the plug-ins are loaded: host-code classes, globals, interfaces.
    std::function<void(rbhost::Runtime&)> prepare;
};

// The process's runtime. The first call makes it from `setup`; later calls
// return it and ignore their setup. It is never destroyed: values kept by
// tests' statics may outlive the tests. A plug-in that fails to load throws
// rbhost::CallError from the first call.
rbhost::Runtime& SharedRuntime(const HostSetup& setup);
// The runtime made already (with an empty setup if none was).
rbhost::Runtime& SharedRuntime();

// What a loaded plug-in announced and registered (loads it when not yet loaded).
const rbhost::PluginInfo& Plugin(const std::string& nameOrPath);

// Calls on the shared runtime; each may throw rbhost::HostException or CallError.
Value Global(std::string_view name, std::vector<Value> args = {});
Value New(std::string_view className, std::vector<Value> args = {});
Value Call(const Value& self, std::string_view method, std::vector<Value> args = {});
Value Get(const Value& self, std::string_view property);
void Set(const Value& self, std::string_view property, Value value);

// Reading results.
std::string Bytes(const Value& v);   // the bytes of a string ("" for nil or not a string)
bool IsNilString(const Value& v);    // nil, or a nil string

// A string result as a value to compare: its bytes and encoding code, or nil.
struct StringResult {
    std::optional<std::string> bytes;  // nullopt: nil
    uint32_t encoding = 0;
    bool operator==(const StringResult&) const = default;
};
StringResult ReadString(const Value& v);  // nil also for a value that is not a string
std::ostream& operator<<(std::ostream& os, const StringResult& r);

// A gtest fixture over the shared runtime.
class HostTest : public ::testing::Test {
protected:
    explicit HostTest(const HostSetup& setup = {}) : rt_(SharedRuntime(setup)) {}
    rbhost::Runtime& rt() { return rt_; }

private:
    rbhost::Runtime& rt_;
};

}  // namespace rbtest
