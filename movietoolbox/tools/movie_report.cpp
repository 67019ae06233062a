// Text and JSON renderings of a movie for movieinfo.
#include "movie_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/fixed_math.h"
#include "file/alias_record.h"
#include "file/mov_file.h"

namespace mtb {
namespace {

// Four-character codes in JSON: bytes above 0x7f read as Latin-1 ('©nam').
std::string JsonCode(OSType type) {
    std::string s = "\"";
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(type >> (24 - 8 * i));
        char buf[8];
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            s += char(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        }
    }
    return s + "\"";
}

std::string JsonString(const std::string& text) {
    std::string s = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            s += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        }
    }
    return s + "\"";
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

double Seconds(TimeValue64 t, TimeScale scale) { return scale > 0 ? double(t) / scale : 0; }

void DescriptionJson(const SampleDescription& d, std::ostream& out) {
    out << "{\"format\":" << JsonCode(d.format) << ",\"data_ref_index\":" << d.dataRefIndex;
    if (d.kind == DescriptionKind::Video) {
        const auto& v = d.video;
        out << ",\"kind\":\"video\",\"width\":" << v.width << ",\"height\":" << v.height << ",\"depth\":" << v.depth
            << ",\"compressor\":" << JsonString(v.compressorName);
    } else if (d.kind == DescriptionKind::Sound) {
        const auto& s = d.sound;
        out << ",\"kind\":\"sound\",\"version\":" << s.version << ",\"channels\":"
            << (s.version == 2 ? s.channels32 : s.channels) << ",\"sample_size\":"
            << (s.version == 2 ? s.bitsPerChannel : s.sampleSize) << ",\"sample_rate\":" << Number(s.Rate());
    } else {
        out << ",\"kind\":\"base\"";
    }
    out << ",\"extension_bytes\":" << d.extensions.size() << "}";
}

// A data reference naming another file: what the entry says (the URL, the
// alias record's path) and the file the reader took the samples from.
struct ExternalReference {
    size_t index;  // 1-based, as in 'dref'
    OSType type;
    std::string names;
    const std::string* file;  // null: not found
};

std::vector<ExternalReference> ExternalReferences(const Media& m) {
    std::vector<ExternalReference> refs;
    for (size_t i = 0; i < m.dataRefs.size(); ++i) {
        const DataReference& d = m.dataRefs[i];
        if (d.flags & DataReference::kSelfReference) continue;
        std::string names;
        AliasInfo alias;
        if (d.type == FourCC("url ")) names.assign(d.data.begin(), std::find(d.data.begin(), d.data.end(), 0));
        else if (d.type == FourCC("alis") && ParseAliasRecord(d.data.data(), d.data.size(), &alias)) names = alias.path;
        refs.push_back({i + 1, d.type, names, d.source ? FilePathOf(*d.source) : nullptr});
    }
    return refs;
}

void UserDataJson(const UserData& data, std::ostream& out) {
    out << "[";
    bool first = true;
    for (const auto& item : data.items()) {
        out << (first ? "" : ",") << "{\"type\":" << JsonCode(item.type) << ",\"size\":" << item.data.size() << "}";
        first = false;
    }
    out << "]";
}

void TrackJson(const Track& t, TimeScale movieScale, std::ostream& out) {
    const Media& m = *t.media;
    out << "{\"id\":" << t.id << ",\"enabled\":" << ((t.flags & kTrackEnabled) ? "true" : "false")
        << ",\"flags\":" << t.flags << ",\"handler\":" << JsonCode(m.handlerType) << ",\"valid\":"
        << (m.valid ? "true" : "false") << ",\"clamped\":" << (m.tableClamped ? "true" : "false")
        << ",\"duration\":" << t.Duration() << ",\"duration_seconds\":" << Number(Seconds(t.Duration(), movieScale))
        << ",\"layer\":" << t.layer << ",\"volume\":" << Number(t.volume / 256.0)
        << ",\"width\":" << Number(Fix2X(t.width)) << ",\"height\":" << Number(Fix2X(t.height))
        << ",\"media_time_scale\":" << m.timeScale << ",\"media_duration\":" << m.duration
        << ",\"language\":" << m.language << ",\"sample_count\":" << m.samples.sampleCount()
        << ",\"chunk_count\":" << m.samples.chunkCount() << ",\"sync_samples\":";
    if (m.samples.hasSyncTable) out << m.samples.syncSamples.size();
    else out << "null";
    out << ",\"edits\":[";
    for (size_t i = 0; i < t.edits.edits.size(); ++i) {
        const Edit& e = t.edits.edits[i];
        out << (i ? "," : "") << "{\"duration\":" << e.duration << ",\"media_time\":" << e.mediaTime
            << ",\"rate\":" << Number(Fix2X(e.rate)) << "}";
    }
    out << "],\"descriptions\":[";
    for (size_t i = 0; i < m.samples.descriptions.size(); ++i) {
        out << (i ? "," : "");
        DescriptionJson(m.samples.descriptions[i], out);
    }
    out << "],\"references\":[";
    for (size_t i = 0; i < t.references.size(); ++i) {
        out << (i ? "," : "") << "{\"type\":" << JsonCode(t.references[i].type) << ",\"ids\":[";
        for (size_t j = 0; j < t.references[i].trackIds.size(); ++j) out << (j ? "," : "") << t.references[i].trackIds[j];
        out << "]}";
    }
    out << "],\"data_references\":[";
    bool firstRef = true;
    for (const ExternalReference& r : ExternalReferences(m)) {
        out << (firstRef ? "" : ",") << "{\"index\":" << r.index << ",\"type\":" << JsonCode(r.type)
            << ",\"names\":" << JsonString(r.names) << ",\"file\":" << (r.file ? JsonString(*r.file) : "null") << "}";
        firstRef = false;
    }
    out << "],\"user_data\":";
    UserDataJson(t.userData, out);
    out << "}";
}

}  // namespace

void PrintMovieJson(const Movie& movie, const DataSource* atomsOf, std::ostream& out) {
    const ReadProblems& p = movie.problems;
    out << "{\"time_scale\":" << movie.timeScale << ",\"duration\":" << movie.Duration()
        << ",\"duration_seconds\":" << Number(Seconds(movie.Duration(), movie.timeScale))
        << ",\"preferred_rate\":" << Number(Fix2X(movie.preferredRate))
        << ",\"preferred_volume\":" << Number(movie.preferredVolume / 256.0)
        << ",\"selection_time\":" << movie.selectionTime << ",\"selection_duration\":" << movie.selectionDuration
        << ",\"poster_time\":" << movie.posterTime << ",\"next_track_id\":" << movie.nextTrackId
        << ",\"partial\":" << (p.partial ? "true" : "false")
        << ",\"compressed_movie_atom\":" << (p.compressedResource ? "true" : "false")
        << ",\"clamped_tracks\":" << p.clampedTracks << ",\"tracks\":[";
    for (size_t i = 0; i < movie.tracks.size(); ++i) {
        out << (i ? "," : "");
        TrackJson(*movie.tracks[i], movie.timeScale, out);
    }
    out << "],\"user_data\":";
    UserDataJson(movie.userData, out);
    if (atomsOf) {
        out << ",\"atoms\":[";
        bool first = true;
        WalkAtoms(*atomsOf, [&](const Atom& a, int depth) {
            out << (first ? "" : ",") << "{\"type\":" << JsonCode(a.type) << ",\"depth\":" << depth
                << ",\"offset\":" << a.offset << ",\"size\":" << a.size << ",\"header\":" << a.headerSize << "}";
            first = false;
        });
        out << "]";
    }
    out << "}\n";
}

void PrintMovieText(const Movie& movie, std::ostream& out) {
    out << "movie: time scale " << movie.timeScale << ", duration " << movie.Duration() << " ("
        << Number(Seconds(movie.Duration(), movie.timeScale)) << " s), " << movie.tracks.size() << " tracks";
    if (movie.problems.partial) out << ", partial";
    if (movie.problems.compressedResource) out << ", compressed movie atom";
    out << "\n";
    for (const auto& tp : movie.tracks) {
        const Track& t = *tp;
        const Media& m = *t.media;
        out << "track " << t.id << ": " << FourCCText(m.handlerType) << (t.flags & kTrackEnabled ? "" : " (disabled)")
            << ", duration " << t.Duration() << ", media scale " << m.timeScale << ", media duration " << m.duration
            << ", " << m.samples.sampleCount() << " samples in " << m.samples.chunkCount() << " chunks";
        if (!m.valid) out << ", invalid media";
        if (m.tableClamped) out << ", tables clamped";
        out << "\n";
        for (const auto& d : m.samples.descriptions) {
            out << "  description '" << FourCCText(d.format) << "'";
            if (d.kind == DescriptionKind::Video)
                out << " " << d.video.width << "x" << d.video.height << " depth " << d.video.depth;
            if (d.kind == DescriptionKind::Sound)
                out << " " << (d.sound.version == 2 ? d.sound.channels32 : d.sound.channels) << " ch, "
                    << Number(d.sound.Rate()) << " Hz";
            out << "\n";
        }
        for (const DataReference& ref : m.dataRefs) {  // data kept elsewhere: where, and whether it opened
            if (ref.flags & DataReference::kSelfReference) continue;
            out << "  data reference '" << FourCCText(ref.type) << "'";
            if (ref.type == FourCC("url ")) {
                const auto end = std::find(ref.data.begin(), ref.data.end(), uint8_t(0));
                out << " " << std::string(ref.data.begin(), end);
            }
            out << (ref.source ? "" : " (not resolved)") << "\n";
        }
        for (const Edit& e : t.edits.edits)
            out << "  edit: duration " << e.duration << ", media time " << e.mediaTime << ", rate "
                << Number(Fix2X(e.rate)) << "\n";
        // Samples in other files: flattening copies whatever file these name.
        for (const ExternalReference& r : ExternalReferences(m))
            out << "  data reference " << r.index << " '" << FourCCText(r.type) << "' " << r.names << ": "
                << (r.file ? "reads " + *r.file : std::string("not found")) << "\n";
        for (const auto& r : t.references) {
            out << "  reference '" << FourCCText(r.type) << "':";
            for (uint32_t id : r.trackIds) out << " " << id;
            out << "\n";
        }
    }
    for (const auto& item : movie.userData.items())
        out << "user data '" << FourCCText(item.type) << "': " << item.data.size() << " bytes\n";
}

void PrintAtomsText(const DataSource& source, std::ostream& out) {
    WalkAtoms(source, [&](const Atom& a, int depth) {
        out << std::string(size_t(depth) * 2, ' ') << "'" << FourCCText(a.type) << "' at " << a.offset << ", "
            << a.size << " bytes" << (a.headerSize >= 16 && a.type != FourCC("uuid") ? " (64-bit size)" : "")
            << (a.clamped ? " (clamped)" : "") << "\n";
    });
}

}  // namespace mtb
