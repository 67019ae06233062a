// The metadata readers from arbitrary bytes: the first byte says where the
// rest sits (a movie-level 'meta' atom, a user data 'meta' item, or a '©'
// user data text item). Whatever items are read are written back and read
// again unchanged, and the store's walk visits each of them once.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "fuzz_check.h"
#include "metadata/metadata_atoms.h"

using namespace mtb;

namespace {

using Fields = std::tuple<OSType, OSType, std::vector<uint8_t>, uint32_t, uint32_t, std::vector<uint8_t>>;

std::vector<Fields> Sorted(const MetaDataStore& store) {
    std::vector<Fields> out;
    for (const auto& i : store.items()) out.emplace_back(i.storage, i.keyFormat, i.key, i.dataType, i.locale, i.value);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> payload(data + 1, data + size);
    std::vector<OpaqueAtom> extra;
    UserData userData;
    switch (data[0] % 3) {
        case 0: extra.push_back({FourCC("meta"), std::move(payload)}); break;
        case 1: userData.Add(FourCC("meta"), std::move(payload)); break;
        default: userData.Add(0xA96E616D, std::move(payload)); break;  // '©nam'
    }
    MetaDataStore store;
    LoadMetaData(extra, userData, &store);

    size_t walked = 0;
    for (uint64_t id = store.Next(0, 0, 0, nullptr); id; id = store.Next(id, 0, 0, nullptr)) ++walked;
    Require(walked == store.items().size(), "the walk visits every item once");

    std::vector<OpaqueAtom> extra2;
    UserData userData2;
    SaveMetaData(store, &extra2, &userData2);
    MetaDataStore back;
    LoadMetaData(extra2, userData2, &back);
    Require(Sorted(back) == Sorted(store), "written items read back unchanged");
    return 0;
}
