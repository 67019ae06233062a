// A sound media decoded whole through libavcodec (PCM of every layout,
// 'ima4', AAC and the rest it decodes), as stereo floats at the output
// rate, indexed by media time.
#pragma once
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "model/movie.h"

namespace mtb {

/// Leaves new elements unset when a vector grows: the decoder writes every
/// frame it adds, and a minute of sound is 21 MB not worth clearing first.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using SoundFrames = std::vector<float, UnsetAllocator<float>>;

/// `lr` receives interleaved L, R frames at kOutputRate from media time 0:
/// mono goes to both sides, more than two channels keep the first two.
OSErr DecodeSoundMedia(const Media& media, SoundFrames* lr);

}  // namespace mtb
