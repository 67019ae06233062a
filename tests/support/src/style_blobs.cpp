#include "rbtest/style_blobs.h"

namespace mainblobs {
namespace {

void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

RunTableBlob& RunTableBlob::run(const RunSpec& r) {
    Put32(records_, r.start);
    Put16(records_, r.lineHeight);
    Put16(records_, r.lineHeight > 2 ? r.lineHeight - 2 : 0);  // ascent, never read
    Put16(records_, r.fontNumber);
    records_ += '\x7F';  // unused byte, never read
    records_ += static_cast<char>(r.face);
    Put16(records_, r.textSize);
    Put16(records_, r.red);
    Put16(records_, r.green);
    Put16(records_, r.blue);
    ++runs_;
    return *this;
}

std::string RunTableBlob::bytes() const {
    std::string s;
    Put16(s, static_cast<uint16_t>(count_.value_or(runs_)));
    return s + records_;
}

std::string CharacterRecord(const CharSpec& c) {
    std::string s;
    uint8_t flags = c.flags & 0xE7;
    if (c.name) flags |= 0x08;
    if (c.red) flags |= 0x10;
    s += static_cast<char>(flags);
    if (c.name) {
        s += static_cast<char>(c.name->size());
        s += *c.name;
    }
    if (c.red) {
        s += static_cast<char>(*c.red);
        s += static_cast<char>(c.blue.value_or(0));
        s += static_cast<char>(c.green.value_or(0));
    }
    s += static_cast<char>(c.size);
    return s;
}

}  // namespace mainblobs
