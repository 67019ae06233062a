// Per-character style data: the walk stays inside the blob, every record it
// yields has its parts inside the data, and names point into the blob.
#include <cstdint>
#include <string>

#include "core/style_formats.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string blob(reinterpret_cast<const char*>(data), size);
    const auto records = maincore::ReadCharacterStyles(blob);
    size_t used = 0;
    for (const auto& r : records) {
        used += 2 + ((r.flags & 0x08) ? 1 + r.fontName.size() : 0) + (r.hasColor ? 3 : 0);
        if (!r.fontName.empty())
            Require(r.fontName.data() >= blob.data() && r.fontName.data() + r.fontName.size() <= blob.data() + blob.size(),
                    "name inside the blob");
    }
    Require(used <= blob.size(), "records fit in the blob");
    Require(records.size() <= blob.size() / 2, "every record takes at least two bytes");
    return 0;
}
