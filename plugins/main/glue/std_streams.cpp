// The classes StdoutZPX and StdinZPX: the process's standard output and
// input (descriptors 1 and 0, the handles a process starts with).
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

void Write(HostObject, HostString data) {
    std::string_view bytes = bridge::StringBytes(data);
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// One read of up to count bytes, as much as is there.
HostString Read(HostObject, int32_t count) {
    if (count <= 0) return nullptr;
    std::string buffer;
    try {
        buffer.assign(static_cast<size_t>(count), '\0');
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ssize_t n;
    do n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) return nullptr;
    return bridge::BuildHostString(buffer.data(), static_cast<int32_t>(n), rbsdk::kEncodingRawBytes);
}

// Instances hold nothing; the record keeps one byte.
MethodDefinition gStdoutMethods[] = {{bridge::Fn(Write), nullptr, "Write(data as string)", 0}};
MethodDefinition gStdinMethods[] = {{bridge::Fn(Read), nullptr, "Read(count as integer) as string", 0}};

}  // namespace

ClassDefinition gStdoutClass = bridge::MakeClassDefinition({.name = "StdoutZPX", .dataSize = 1, .methods = gStdoutMethods});
ClassDefinition gStdinClass = bridge::MakeClassDefinition({.name = "StdinZPX", .dataSize = 1, .methods = gStdinMethods});

}  // namespace zpxmain
