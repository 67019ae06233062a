// The compressed movie atom's payload from arbitrary bytes: inflation stays
// within its bounds, and whatever inflates parses as a movie or fails.
#include <cstdint>
#include <vector>

#include "file/mov_file.h"
#include "fuzz_check.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t kLimit = 1 << 20;
    std::vector<uint8_t> moov;
    if (InflateMovieResource(data, size, kLimit, &moov) != noErr) return 0;
    Require(moov.size() <= kLimit, "inflation bounded by the limit");
    std::unique_ptr<Movie> movie;
    (void)ReadMovie(MakeMemorySource(std::move(moov)), &movie);
    return 0;
}
