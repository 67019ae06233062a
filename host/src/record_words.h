// The first five words of the host's object record: the magic that marks a
// live record and the reference count, each in the word that plug-ins of the
// reported host version read (the count is word 0 below 5.0, word 4 from 5.0
// and word 3 from 5.4 on). The places are fixed once per process, from the
// version of the first runtime, since plug-ins read the version only once.
#pragma once
#include <atomic>
#include <cstdint>

namespace rbhost {

struct RecordWordPlaces {
    int count;
    int magic;
};

RecordWordPlaces RecordWordPlacesFor(double hostVersion);
const RecordWordPlaces& ProcessRecordWordPlaces();

class ObjectWords {
public:
    explicit ObjectWords(uint32_t magic) : words_{} {
        const RecordWordPlaces& p = ProcessRecordWordPlaces();
        words_[p.magic] = static_cast<int32_t>(magic);
        words_[p.count] = 1;
    }
    std::atomic_ref<int32_t> refs() { return std::atomic_ref<int32_t>(words_[ProcessRecordWordPlaces().count]); }
    uint32_t magic() const { return static_cast<uint32_t>(words_[ProcessRecordWordPlaces().magic]); }
    void setMagic(uint32_t m) { words_[ProcessRecordWordPlaces().magic] = static_cast<int32_t>(m); }

private:
    alignas(std::atomic_ref<int32_t>::required_alignment) int32_t words_[5];
};
static_assert(sizeof(ObjectWords) == 20);

}  // namespace rbhost
