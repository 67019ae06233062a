// Run-table style data: the reader stays inside the blob (the sanitizers
// watch a copy of exactly its size), never yields more runs than whole
// records, and every text range it gives lies inside the text.
#include <cstdint>
#include <string>

#include "core/style_formats.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte sets the text's length; the rest is the style blob.
    const size_t textLength = size > 0 ? data[0] : 0;
    const std::string blob(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));
    const auto runs = maincore::ReadRunTable(blob);
    Require(runs.size() <= (blob.size() >= 2 ? (blob.size() - 2) / 20 : 0), "no more runs than whole records");
    for (size_t k = 0; k < runs.size(); ++k) {
        if (const auto range = maincore::RunTextRange(runs, k, textLength))
            Require(range->first <= range->second && range->second <= textLength, "text range inside the text");
    }
    return 0;
}
