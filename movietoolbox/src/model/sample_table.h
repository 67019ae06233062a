// A media's sample table, kept as the file keeps it: run-length timing
// ('stts'), composition offsets ('ctts'), sync samples ('stss'), sizes
// (constant or one per sample), sample-to-chunk runs ('stsc') and 64-bit
// chunk offsets. Runs are never expanded; Finish() reconciles the tables
// (the sample count is what every table can justify) and builds the
// prefix indexes that make lookups by number or time O(log n).
#pragma once
#include <cstdint>
#include <vector>

#include "model/sample_description.h"
#include "movietoolbox/types.h"

namespace mtb {

struct TimeToSampleRun {
    uint32_t count;
    uint32_t duration;
    bool operator==(const TimeToSampleRun&) const = default;
};

struct CompositionOffsetRun {
    uint32_t count;
    int32_t offset;
    bool operator==(const CompositionOffsetRun&) const = default;
};

struct SampleToChunkRun {
    uint32_t firstChunk;       // 1-based
    uint32_t samplesPerChunk;
    uint32_t descriptionIndex; // 1-based
    bool operator==(const SampleToChunkRun&) const = default;
};

/// Everything about one sample (numbers are 1-based).
struct SampleInfo {
    uint32_t number = 0;
    TimeValue64 decodeTime = 0;
    uint32_t duration = 0;
    int32_t compositionOffset = 0;
    uint32_t size = 0;
    uint64_t offset = 0;
    uint32_t chunk = 0;
    uint32_t descriptionIndex = 0;
    bool sync = true;
};

class SampleTable {
public:
    // The tables as read or built; call Finish() after changing them.
    std::vector<SampleDescription> descriptions;
    std::vector<TimeToSampleRun> timeRuns;
    std::vector<CompositionOffsetRun> compositionRuns;
    bool hasSyncTable = false;          // absent: every sample is a sync sample
    std::vector<uint32_t> syncSamples;  // ascending sample numbers
    uint32_t constantSize = 0;          // nonzero: every sample has this size
    uint32_t declaredCount = 0;         // the size table's count
    std::vector<uint32_t> sizes;        // one per sample when constantSize is 0
    std::vector<SampleToChunkRun> chunkRuns;
    std::vector<uint64_t> chunkOffsets;

    /// Reconciles the tables and indexes them. `dataBytes` bounds how many
    /// constant-size samples the data can hold. Returns false when anything
    /// had to be clamped (the result is still consistent).
    bool Finish(uint64_t dataBytes = UINT64_MAX);

    uint32_t sampleCount() const { return count_; }
    uint32_t chunkCount() const { return uint32_t(chunkOffsets.size()); }
    /// Sum of the durations of every sample.
    TimeValue64 duration() const { return duration_; }

    /// The sample at `number` (1..sampleCount); false outside.
    bool Info(uint32_t number, SampleInfo* info) const;
    /// The sample whose decode interval holds `time` (the last one for
    /// times past the end); 0 when there are none or `time` is negative.
    uint32_t SampleAtTime(TimeValue64 time) const;
    bool IsSync(uint32_t number) const;

    /// Adds one sample at the end (before Finish) in a new or the last chunk.
    void Append(uint32_t duration, uint32_t size, bool sync, int32_t compositionOffset);

    /// Replaces the chunking: chunk i holds samplesPerChunk[i] samples of
    /// description descriptionOf[i], at offsets[i].
    void SetChunks(const std::vector<uint32_t>& samplesPerChunk, const std::vector<uint32_t>& descriptionOf,
                   const std::vector<uint64_t>& offsets);

    // Appending chunks after the tables as read (movie fragments). Call
    // BeginAppending() after Finish(): it drops chunks and runs beyond the
    // samples the tables justify and keeps one size per sample; false (and
    // nothing changed) when that would take more than `maxSizeEntries`.
    bool BeginAppending(uint64_t maxSizeEntries);
    /// A new chunk at `offset` for the next `samples` samples (Append each).
    void AppendChunk(uint64_t offset, uint32_t samples, uint32_t descriptionIndex);
    /// Adds `extra` to the last sample's duration; false when it would not fit.
    bool LengthenLastSample(uint32_t extra);

private:
    uint64_t SizeBefore(uint32_t firstSample, uint32_t sample) const;  // 0-based, same chunk

    uint32_t count_ = 0;
    TimeValue64 duration_ = 0;
    std::vector<uint32_t> timeRunFirst_;      // first sample (0-based) of each time run
    std::vector<TimeValue64> timeRunStart_;   // its decode time
    std::vector<uint32_t> compRunFirst_;
    std::vector<uint32_t> chunkRunFirst_;     // first sample (0-based) of each chunk run
    std::vector<uint64_t> sizePrefix_;        // bytes before each sample (variable sizes)
};

}  // namespace mtb
