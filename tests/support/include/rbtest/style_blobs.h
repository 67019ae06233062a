// A small writer of styled-text blobs in both formats, for tests and fuzz
// seeds: records go in field by field, and a blob can be cut or given a
// count that disagrees with its records.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace mainblobs {

struct RunSpec {
    uint32_t start = 0;
    uint16_t lineHeight = 0;
    uint16_t fontNumber = 0;
    uint8_t face = 0;
    uint16_t textSize = 0;
    uint16_t red = 0, green = 0, blue = 0;
};

class RunTableBlob {
public:
    RunTableBlob& run(const RunSpec& r);
    // The count written in front; by default the number of runs added.
    RunTableBlob& count(int16_t n) {
        count_ = n;
        return *this;
    }
    std::string bytes() const;

private:
    std::string records_;
    int16_t runs_ = 0;
    std::optional<int16_t> count_;
};

struct CharSpec {
    uint8_t flags = 0;  // bits 3 and 4 are set from name and colour
    std::optional<std::string> name;
    std::optional<uint8_t> red, blue, green;  // all three or none
    uint8_t size = 0;
};

std::string CharacterRecord(const CharSpec& c);

}  // namespace mainblobs
