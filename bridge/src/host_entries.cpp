// The wrappers of every host entry, made from the one list in rbsdk/entries.h.
#include "bridge/host_entries.h"

#include <type_traits>

namespace bridge {
namespace {

HostResolver gResolver = nullptr;

// One cache slot per entry: filled on the first call, kept for the process.
template <typename Fn>
class Entry {
public:
    explicit constexpr Entry(const char* name) : name_(name) {}
    Fn get() {
        if (!looked_) {
            fn_ = reinterpret_cast<Fn>(ResolveEntry(name_));
            looked_ = true;
        }
        return fn_;
    }

private:
    const char* name_;
    Fn fn_ = nullptr;
    bool looked_ = false;
};

// Calls the entry when present, else gives the neutral value of R.
template <typename R, typename Fn, typename Call>
R CallOr(Fn f, Call call) {
    if constexpr (std::is_void_v<R>) {
        if (f) call(f);
    } else {
        return f ? call(f) : R{};
    }
}

}  // namespace

void StoreResolver(HostResolver resolver) { gResolver = resolver; }

void* ResolveEntry(const char* name) { return gResolver ? gResolver(name) : nullptr; }

#define RB_BRIDGE_WRAPPER(name, result, params, args)                     \
    result name params {                                                  \
        static Entry<name##Fn> entry{#name};                              \
        return CallOr<result>(entry.get(), [&](name##Fn f) { return f args; }); \
    }
RB_HOST_ENTRIES(RB_BRIDGE_WRAPPER)
#undef RB_BRIDGE_WRAPPER

}  // namespace bridge
