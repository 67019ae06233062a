// Our model's view of a movie in ffprobe's terms, so tests can compare the
// two packet by packet.
#pragma once
#include <string>
#include <vector>

#include "model/movie.h"
#include "oracle_support.h"

namespace mtbtest {

/// The packets ffprobe reports for a track: one per sample, except sound
/// stored as constant-size frames, which ffmpeg reads a chunk at a time in
/// pieces of at most 1024 frames.
std::vector<ProbePacket> ExpectedPackets(const mtb::Track& track, int stream);

/// Checks streams, time bases, sample counts, durations and every packet;
/// returns a description of the first difference, empty when they agree.
/// Without `packetDurations` each packet's duration is left out (ffprobe
/// derives those of fragmented files instead of reading them).
std::string CompareWithProbe(const mtb::Movie& movie, const Probe& probe, bool packetDurations = true);

/// Every sample of every track (timing, size, sync, bytes) equal; offsets
/// may differ. Empty when equal.
std::string CompareSamples(const mtb::Movie& a, const mtb::Movie& b);

}  // namespace mtbtest
