// The text sample and text description readers from arbitrary bytes: the
// first byte picks the format ('text' or 'tx3g'), the next two the size of
// the sample, the rest the sample then a description. The text stays
// inside the sample, a built sample reads back to the same sample, and a
// classic description rebuilds to what it read.
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "text/text_sample.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const OSType format = data[0] & 1 ? kTimedTextType : kTextType;
    const size_t sampleSize = std::min<size_t>(size - 3, size_t(data[1]) << 8 | data[2]);
    const uint8_t* sample = data + 3;

    TextSample s;
    const bool whole = ParseTextSample(format, sample, sampleSize, &s);
    Require(s.text.size() + 2 <= sampleSize || (!whole && s.text.size() <= sampleSize), "text inside the sample");
    const std::vector<uint8_t> built = BuildTextSample(s);
    TextSample again;
    Require(ParseTextSample(kTextType, built.data(), built.size(), &again), "a built sample parses");
    Require(again.text == s.text, "the text survives a rebuild");
    Require(BuildTextSample(again) == built, "building is stable");

    const std::vector<uint8_t> entry(sample + sampleSize, data + size);
    TextDescription d;
    if (ParseTextDescription(format, entry, &d) && format == kTextType) {
        TextDescription back;
        Require(ParseTextDescription(kTextType, BuildTextDescription(d), &back) && back == d,
                "a classic description rebuilds");
    }
    return 0;
}
