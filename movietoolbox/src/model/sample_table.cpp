// Sample table reconciliation and lookups.
#include "model/sample_table.h"

#include <algorithm>
#include <cstdint>

namespace mtb {
namespace {

TimeValue64 SaturatingSum(TimeValue64 base, uint64_t count, uint32_t duration) {
    const __int128 v = __int128(base) + __int128(count) * duration;
    return v > INT64_MAX ? INT64_MAX : TimeValue64(v);
}

// Index of the last run whose first element is <= value (runs ascending).
size_t RunOf(const std::vector<uint32_t>& firsts, uint32_t value) {
    auto it = std::upper_bound(firsts.begin(), firsts.end(), value);
    return size_t(it - firsts.begin()) - 1;
}

}  // namespace

bool SampleTable::Finish(uint64_t dataBytes) {
    bool clean = true;

    // Sample-to-chunk runs: first chunks strictly increasing from 1, within
    // the chunk table, with descriptions that exist. The list stops at the
    // first run that breaks a rule.
    const uint64_t chunks = chunkOffsets.size();
    size_t validRuns = 0;
    for (size_t i = 0; i < chunkRuns.size(); ++i) {
        const SampleToChunkRun& r = chunkRuns[i];
        const bool ordered = i == 0 ? r.firstChunk == 1 : r.firstChunk > chunkRuns[i - 1].firstChunk;
        if (!ordered || r.firstChunk > chunks || r.descriptionIndex < 1 || r.descriptionIndex > descriptions.size())
            break;
        ++validRuns;
    }
    // The run before a broken one ends where the broken one would start.
    uint64_t usableChunks = chunks;
    if (validRuns != chunkRuns.size()) {
        clean = false;
        if (validRuns > 0) {
            const uint64_t previous = chunkRuns[validRuns - 1].firstChunk;
            const uint64_t broken = chunkRuns[validRuns].firstChunk;
            usableChunks = std::min<uint64_t>(chunks, std::max<uint64_t>(previous, broken ? broken - 1 : 0));
        }
        chunkRuns.resize(validRuns);
    }
    uint64_t chunkSamples = 0;
    for (size_t i = 0; i < chunkRuns.size(); ++i) {
        const uint64_t last = i + 1 < chunkRuns.size() ? chunkRuns[i + 1].firstChunk - 1 : usableChunks;
        chunkSamples += (last - chunkRuns[i].firstChunk + 1) * chunkRuns[i].samplesPerChunk;
    }
    uint64_t timeSamples = 0;
    for (const auto& r : timeRuns) timeSamples += r.count;
    uint64_t sizeSamples = constantSize ? declaredCount : sizes.size();
    if (!constantSize && declaredCount != sizes.size()) clean = false;
    if (constantSize) sizeSamples = std::min<uint64_t>(sizeSamples, dataBytes / constantSize);

    const uint64_t n = std::min({sizeSamples, timeSamples, chunkSamples, uint64_t(UINT32_MAX)});
    if (n != timeSamples || n != chunkSamples || n != (constantSize ? declaredCount : sizes.size())) clean = false;
    count_ = uint32_t(n);
    declaredCount = count_;
    if (!constantSize) sizes.resize(count_);

    // Timing prefix; runs beyond the last sample are dropped, the last kept
    // run shortened.
    timeRunFirst_.clear();
    timeRunStart_.clear();
    uint64_t first = 0;
    TimeValue64 t = 0;
    size_t keep = 0;
    for (auto& r : timeRuns) {
        if (first >= count_) break;
        if (r.count == 0) continue;
        r.count = uint32_t(std::min<uint64_t>(r.count, count_ - first));
        timeRuns[keep++] = r;
        timeRunFirst_.push_back(uint32_t(first));
        timeRunStart_.push_back(t);
        first += r.count;
        t = SaturatingSum(t, r.count, r.duration);
    }
    timeRuns.resize(keep);
    duration_ = t;

    compRunFirst_.clear();
    first = 0;
    keep = 0;
    for (auto& r : compositionRuns) {
        if (first >= count_) break;
        if (r.count == 0) continue;
        r.count = uint32_t(std::min<uint64_t>(r.count, count_ - first));
        compositionRuns[keep++] = r;
        compRunFirst_.push_back(uint32_t(first));
        first += r.count;
    }
    compositionRuns.resize(keep);

    chunkRunFirst_.clear();
    first = 0;
    for (size_t i = 0; i < chunkRuns.size(); ++i) {
        chunkRunFirst_.push_back(uint32_t(std::min<uint64_t>(first, UINT32_MAX)));
        const uint64_t last = i + 1 < chunkRuns.size() ? chunkRuns[i + 1].firstChunk - 1 : usableChunks;
        first += (last - chunkRuns[i].firstChunk + 1) * chunkRuns[i].samplesPerChunk;
    }

    if (hasSyncTable) {
        std::sort(syncSamples.begin(), syncSamples.end());
        syncSamples.erase(std::unique(syncSamples.begin(), syncSamples.end()), syncSamples.end());
        auto bad = [this](uint32_t s) { return s == 0 || s > count_; };
        if (std::any_of(syncSamples.begin(), syncSamples.end(), bad)) {
            clean = false;
            syncSamples.erase(std::remove_if(syncSamples.begin(), syncSamples.end(), bad), syncSamples.end());
        }
    }

    sizePrefix_.clear();
    if (!constantSize) {
        sizePrefix_.resize(size_t(count_) + 1);
        for (uint32_t i = 0; i < count_; ++i) sizePrefix_[i + 1] = sizePrefix_[i] + sizes[i];
    }
    return clean;
}

uint64_t SampleTable::SizeBefore(uint32_t firstSample, uint32_t sample) const {
    if (constantSize) return uint64_t(sample - firstSample) * constantSize;
    return sizePrefix_[sample] - sizePrefix_[firstSample];
}

bool SampleTable::Info(uint32_t number, SampleInfo* info) const {
    if (number < 1 || number > count_) return false;
    const uint32_t s = number - 1;
    SampleInfo out;
    out.number = number;

    const size_t tr = RunOf(timeRunFirst_, s);
    out.duration = timeRuns[tr].duration;
    out.decodeTime = SaturatingSum(timeRunStart_[tr], s - timeRunFirst_[tr], out.duration);
    if (!compRunFirst_.empty() && s < compRunFirst_.back() + compositionRuns.back().count)
        out.compositionOffset = compositionRuns[RunOf(compRunFirst_, s)].offset;

    out.size = constantSize ? constantSize : sizes[s];
    const size_t cr = RunOf(chunkRunFirst_, s);
    const SampleToChunkRun& run = chunkRuns[cr];
    const uint32_t inRun = s - chunkRunFirst_[cr];
    const uint32_t chunkInRun = inRun / run.samplesPerChunk;
    out.chunk = run.firstChunk + chunkInRun;
    out.descriptionIndex = run.descriptionIndex;
    const uint32_t chunkFirstSample = chunkRunFirst_[cr] + chunkInRun * run.samplesPerChunk;
    out.offset = chunkOffsets[out.chunk - 1] + SizeBefore(chunkFirstSample, s);
    out.sync = IsSync(number);
    *info = out;
    return true;
}

uint32_t SampleTable::SampleAtTime(TimeValue64 time) const {
    if (count_ == 0 || time < 0) return 0;
    auto it = std::upper_bound(timeRunStart_.begin(), timeRunStart_.end(), time);
    size_t tr = size_t(it - timeRunStart_.begin()) - 1;
    // Zero-duration runs share a start; the search lands on the last of them.
    const auto& run = timeRuns[tr];
    TimeValue64 within = run.duration ? (time - timeRunStart_[tr]) / run.duration : run.count - 1;
    within = std::min<TimeValue64>(within, run.count - 1);
    return timeRunFirst_[tr] + uint32_t(within) + 1;
}

bool SampleTable::IsSync(uint32_t number) const {
    if (!hasSyncTable) return true;
    return std::binary_search(syncSamples.begin(), syncSamples.end(), number);
}

void SampleTable::Append(uint32_t duration, uint32_t size, bool sync, int32_t compositionOffset) {
    if (!timeRuns.empty() && timeRuns.back().duration == duration && timeRuns.back().count < UINT32_MAX)
        ++timeRuns.back().count;
    else
        timeRuns.push_back({1, duration});
    const uint32_t number = uint32_t(sizes.size()) + 1;
    if (compositionOffset != 0 || !compositionRuns.empty()) {
        if (compositionRuns.empty() && number > 1) compositionRuns.push_back({number - 1, 0});
        if (!compositionRuns.empty() && compositionRuns.back().offset == compositionOffset)
            ++compositionRuns.back().count;
        else
            compositionRuns.push_back({1, compositionOffset});
    }
    if (!sync && !hasSyncTable) {
        hasSyncTable = true;
        for (uint32_t i = 1; i < number; ++i) syncSamples.push_back(i);
    }
    if (sync && hasSyncTable) syncSamples.push_back(number);
    sizes.push_back(size);
    declaredCount = uint32_t(sizes.size());
}

void SampleTable::SetChunks(const std::vector<uint32_t>& samplesPerChunk, const std::vector<uint32_t>& descriptionOf,
                            const std::vector<uint64_t>& offsets) {
    chunkRuns.clear();
    for (size_t i = 0; i < samplesPerChunk.size(); ++i) {
        if (!chunkRuns.empty() && chunkRuns.back().samplesPerChunk == samplesPerChunk[i] &&
            chunkRuns.back().descriptionIndex == descriptionOf[i])
            continue;
        chunkRuns.push_back({uint32_t(i + 1), samplesPerChunk[i], descriptionOf[i]});
    }
    chunkOffsets = offsets;
}

bool SampleTable::BeginAppending(uint64_t maxSizeEntries) {
    if (constantSize && count_ > maxSizeEntries) return false;
    if (count_ == 0) {
        chunkRuns.clear();
        chunkOffsets.clear();
    } else {
        // The last chunk holds only the samples the other tables justify.
        SampleInfo last;
        Info(count_, &last);
        const size_t cr = RunOf(chunkRunFirst_, count_ - 1);
        chunkRuns.resize(cr + 1);
        chunkOffsets.resize(last.chunk);
        const SampleToChunkRun run = chunkRuns.back();
        const uint32_t inLast = count_ - (chunkRunFirst_[cr] + (last.chunk - run.firstChunk) * run.samplesPerChunk);
        if (inLast != run.samplesPerChunk) {
            if (run.firstChunk == last.chunk) chunkRuns.back().samplesPerChunk = inLast;
            else chunkRuns.push_back({last.chunk, inLast, run.descriptionIndex});
        }
    }
    if (constantSize) {
        sizes.assign(count_, constantSize);
        constantSize = 0;
    }
    declaredCount = count_;
    // Composition offsets cover every sample before new ones follow.
    uint64_t covered = 0;
    for (const auto& r : compositionRuns) covered += r.count;
    if (!compositionRuns.empty() && covered < count_) compositionRuns.push_back({uint32_t(count_ - covered), 0});
    return true;
}

void SampleTable::AppendChunk(uint64_t offset, uint32_t samples, uint32_t descriptionIndex) {
    chunkOffsets.push_back(offset);
    if (chunkRuns.empty() || chunkRuns.back().samplesPerChunk != samples ||
        chunkRuns.back().descriptionIndex != descriptionIndex)
        chunkRuns.push_back({uint32_t(chunkOffsets.size()), samples, descriptionIndex});
}

bool SampleTable::LengthenLastSample(uint32_t extra) {
    if (timeRuns.empty() || extra > UINT32_MAX - timeRuns.back().duration) return false;
    TimeToSampleRun& last = timeRuns.back();
    if (last.count == 1) {
        last.duration += extra;
    } else {
        const uint32_t lengthened = last.duration + extra;
        --last.count;
        timeRuns.push_back({1, lengthened});
    }
    return true;
}

}  // namespace mtb
