#include "core/bytes_ops.h"

#include <bit>
#include <cstring>

namespace maincore {

uint32_t Hash32(std::string_view bytes) {
    uint32_t h = static_cast<uint32_t>(bytes.size()) + 1;
    for (unsigned char c : bytes) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
        h = c ^ std::rotl(h, 3);
    }
    return h;
}

void XorWholeGroups(std::span<uint8_t> bytes, uint8_t key) {
    const size_t whole = bytes.size() / 4 * 4;
    const uint64_t key8 = 0x0101010101010101ull * key;
    size_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        uint64_t v;
        std::memcpy(&v, bytes.data() + i, 8);
        v ^= key8;
        std::memcpy(bytes.data() + i, &v, 8);
    }
    for (; i < whole; ++i) bytes[i] ^= key;
}

}  // namespace maincore
