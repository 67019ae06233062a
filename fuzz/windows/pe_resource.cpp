// The PE resource reader on arbitrary bytes after a valid DOS and PE header,
// so the fuzzer spends its time in the section table and resource tree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "platform/shell/icon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::shell;
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 0x48) {
        file[0] = 'M', file[1] = 'Z';
        const uint32_t pe = 0x40;
        std::memcpy(file.data() + 0x3C, &pe, 4);
        std::memcpy(file.data() + 0x40, "PE\0\0", 4);
    }
    const std::span<const uint8_t> bytes(file);
    const int count = IconCount(bytes);
    Require(count >= 0, "a count is never negative");
    for (int32_t index : {0, 1, count - 1, -1, -101}) {
        const auto image = ExtractIconImage(bytes, index, 32);
        if (image) Require(image->pixels.size() == 32u * 32, "image of the asked size");
    }
    return 0;
}
