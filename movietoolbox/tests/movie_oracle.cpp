// Our model in ffprobe's terms, and sample-by-sample comparison.
#include "movie_oracle.h"

#include <cmath>
#include <sstream>

#include "io/atom_reader.h"

namespace mtbtest {

using namespace mtb;

namespace {

constexpr uint32_t kFfmpegFramesPerPacket = 1024;

std::string Tag(OSType format) {
    std::string s = FourCCText(format);
    for (char& c : s)
        if (c == ' ') c = '_';
    return s;
}

}  // namespace

std::vector<ProbePacket> ExpectedPackets(const Track& track, int stream) {
    std::vector<ProbePacket> out;
    const Media& m = *track.media;
    const SampleTable& t = m.samples;
    const bool frames = m.handlerType == FourCC("soun") && t.constantSize != 0;
    SampleInfo s;
    for (uint32_t n = 1; t.Info(n, &s);) {
        if (!frames) {
            out.push_back({stream, s.decodeTime + s.compositionOffset, s.decodeTime, s.duration, s.size,
                           int64_t(s.offset), s.sync});
            ++n;
            continue;
        }
        // The rest of this chunk, in pieces.
        SampleInfo last = s;
        uint32_t count = 1;
        while (count < kFfmpegFramesPerPacket && t.Info(n + count, &last) && last.chunk == s.chunk) ++count;
        out.push_back({stream, s.decodeTime, s.decodeTime, int64_t(count) * s.duration, int64_t(count) * s.size,
                       int64_t(s.offset), true});
        n += count;
    }
    return out;
}

std::string CompareWithProbe(const Movie& movie, const Probe& probe, bool packetDurations) {
    std::ostringstream why;
    if (!probe.ok) return "ffprobe failed";
    if (probe.streams.size() != movie.tracks.size()) {
        why << "ffprobe sees " << probe.streams.size() << " streams, we see " << movie.tracks.size() << " tracks";
        return why.str();
    }
    const double seconds = double(movie.Duration()) / movie.timeScale;
    if (std::fabs(seconds - probe.duration) > 1e-3) {
        why << "duration " << seconds << " s, ffprobe " << probe.duration;
        return why.str();
    }
    for (size_t i = 0; i < movie.tracks.size(); ++i) {
        const Track& t = *movie.tracks[i];
        const Media& m = *t.media;
        const ProbeStream& s = probe.streams[i];
        const std::string type = m.handlerType == FourCC("vide") ? "video"
                                 : m.handlerType == FourCC("soun") ? "audio"
                                                                   : s.type;
        if (s.type != type) why << "stream " << i << " type " << s.type << "; ";
        if (s.tag != Tag(m.samples.descriptions.at(0).format)) why << "stream " << i << " tag " << s.tag << "; ";
        if (s.timeBase != "1/" + std::to_string(m.timeScale)) why << "stream " << i << " time base " << s.timeBase << "; ";
        if (s.frames != m.samples.sampleCount())
            why << "stream " << i << " frames " << s.frames << " vs " << m.samples.sampleCount() << "; ";
        if (s.durationTs != m.duration) why << "stream " << i << " duration " << s.durationTs << " vs " << m.duration << "; ";
        auto expected = ExpectedPackets(t, int(i));
        auto got = probe.PacketsOf(int(i));
        if (!packetDurations)
            for (auto* list : {&expected, &got})
                for (auto& p : *list) p.duration = 0;
        if (expected.size() != got.size()) {
            why << "stream " << i << ": " << got.size() << " packets, we expect " << expected.size() << "; ";
            continue;
        }
        for (size_t k = 0; k < got.size(); ++k)
            if (!(expected[k] == got[k])) {
                const auto& e = expected[k];
                const auto& g = got[k];
                why << "stream " << i << " packet " << k << ": ffprobe pts " << g.pts << " dts " << g.dts << " dur "
                    << g.duration << " size " << g.size << " pos " << g.pos << " key " << g.key << ", we pts " << e.pts
                    << " dts " << e.dts << " dur " << e.duration << " size " << e.size << " pos " << e.pos << " key "
                    << e.key << "; ";
                break;
            }
    }
    return why.str();
}

std::string CompareSamples(const Movie& a, const Movie& b) {
    std::ostringstream why;
    if (a.tracks.size() != b.tracks.size()) return "track counts differ";
    if (a.timeScale != b.timeScale || a.Duration() != b.Duration()) return "movie scale or duration differ";
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const Track& ta = *a.tracks[i];
        const Track& tb = *b.tracks[i];
        if (ta.id != tb.id || ta.flags != tb.flags || !(ta.edits.edits == tb.edits.edits)) return "track headers differ";
        const Media& ma = *ta.media;
        const Media& mb = *tb.media;
        if (ma.timeScale != mb.timeScale || ma.duration != mb.duration || ma.handlerType != mb.handlerType)
            return "media headers differ";
        if (ma.samples.sampleCount() != mb.samples.sampleCount()) return "sample counts differ";
        std::vector<uint8_t> da, db;
        SampleInfo sa, sb;
        for (uint32_t n = 1; ma.samples.Info(n, &sa); ++n) {
            mb.samples.Info(n, &sb);
            if (sa.decodeTime != sb.decodeTime || sa.duration != sb.duration || sa.size != sb.size ||
                sa.sync != sb.sync || sa.compositionOffset != sb.compositionOffset) {
                why << "track " << i << " sample " << n << " differs";
                return why.str();
            }
            if (ma.ReadSample(n, &da) != noErr || mb.ReadSample(n, &db) != noErr || da != db) {
                why << "track " << i << " sample " << n << " bytes differ";
                return why.str();
            }
        }
    }
    return {};
}

}  // namespace mtbtest
