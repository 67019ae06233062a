// Building atoms byte by byte for tests of the reader's rules.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mtbtest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline void Put64(Bytes& b, uint64_t v) {
    Put32(b, uint32_t(v >> 32));
    Put32(b, uint32_t(v));
}
inline void PutType(Bytes& b, const char* type) { b.insert(b.end(), type, type + 4); }

/// A header with an explicit 32-bit size field, then `payload`.
inline Bytes RawAtom(uint32_t size, const char* type, const Bytes& payload = {}) {
    Bytes b;
    Put32(b, size);
    PutType(b, type);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

/// A well-formed atom around `payload`.
inline Bytes MakeAtom(const char* type, const Bytes& payload = {}) {
    return RawAtom(uint32_t(8 + payload.size()), type, payload);
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace mtbtest
