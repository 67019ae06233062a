// Which entries of the one list the host serves. Those it cannot serve yet
// are named here (none now), so an entry that starts or stops being served
// shows up as a change to this list.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "internal.h"

namespace {

const std::set<std::string> kNotServedYet = {};

TEST(HostEntries, EveryListedEntryIsServedExceptThoseNamed) {
    std::set<std::string> served, notServed;
#define RB_SORT(name, result, params, args) \
    (rbhost::ResolveHostEntry(#name) ? served : notServed).insert(#name);
    RB_HOST_ENTRIES(RB_SORT)
#undef RB_SORT
    EXPECT_EQ(notServed, kNotServedYet);
    std::string listing;
    for (const auto& name : served) listing += " " + name;
    std::cout << served.size() << " entries served:" << listing << "\n";
    EXPECT_EQ(served.size(), 44u);
}

TEST(HostEntries, NamesOutsideTheListAreUnknown) {
    for (const char* name : {"", "REALBuildStringX", "realbuildstring", "REALPluginMain"})
        EXPECT_EQ(rbhost::ResolveHostEntry(name), nullptr) << name;
    EXPECT_EQ(rbhost::ResolveHostEntry(nullptr), nullptr);
}

}  // namespace
