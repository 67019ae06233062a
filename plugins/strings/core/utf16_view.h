// UTF-16 code units in host byte order over bytes of any alignment: host
// string text starts one byte into its buffer, so it is never 2-aligned.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace strcore {

class Utf16View {
public:
    Utf16View() = default;
    template <typename S>
        requires std::convertible_to<const S&, std::u16string_view>
    Utf16View(const S& text) {
        const std::u16string_view units = text;
        p_ = reinterpret_cast<const unsigned char*>(units.data());
        n_ = units.size();
    }
    // An odd last byte is not a unit and is ignored.
    static Utf16View FromBytes(std::string_view bytes) {
        Utf16View v;
        v.p_ = reinterpret_cast<const unsigned char*>(bytes.data());
        v.n_ = bytes.size() / 2;
        return v;
    }

    size_t size() const { return n_; }
    const unsigned char* bytes() const { return p_; }
    char16_t operator[](size_t i) const {
        char16_t u;
        std::memcpy(&u, p_ + 2 * i, 2);
        return u;
    }

private:
    const unsigned char* p_ = nullptr;
    size_t n_ = 0;
};

}  // namespace strcore
