// Text and JSON renderings of a movie for movieinfo.
#include "movie_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/fixed_math.h"
#include "file/alias_record.h"
#include "file/atom_types.h"
#include "file/mov_file.h"

namespace mtb {
namespace {
// Mac Roman's upper half as the host converts it (iconv's MACINTOSH), so a
// code reads here as a host program prints the string a plug-in made of it.
const char16_t kMacRomanHigh[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x2020, 0xB0, 0xA2, 0xA3, 0xA7, 0x2022, 0xB6, 0xDF, 0xAE, 0xA9, 0x2122, 0xB4, 0xA8, 0x2260, 0xC6, 0xD8,
    0x221E, 0xB1, 0x2264, 0x2265, 0xA5, 0xB5, 0x2202, 0x2211, 0x220F, 0x3C0, 0x222B, 0xAA, 0xBA, 0x3A9, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x221A, 0x192, 0x2248, 0x394, 0xAB, 0xBB, 0x2026, 0xA0, 0xC0, 0xC3, 0xD5, 0x152, 0x153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0xF7, 0x25CA, 0xFF, 0x178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0xB7, 0x201A, 0x201E, 0x2030, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xE01E, 0xD2, 0xDA, 0xDB, 0xD9, 0x131, 0x2C6, 0x2DC, 0xAF, 0x2D8, 0x2D9, 0x2DA, 0xB8, 0x2DD, 0x2DB, 0x2C7};

}  // namespace

std::string CodeText(OSType type) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(type >> (24 - 8 * i));
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            s += char(c);
        } else if (c >= 0x80) {
            const char16_t u = kMacRomanHigh[c - 0x80];
            if (u < 0x800) {
                s += char(0xC0 | (u >> 6));
            } else {
                s += char(0xE0 | (u >> 12));
                s += char(0x80 | ((u >> 6) & 0x3F));
            }
            s += char(0x80 | (u & 0x3F));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        }
    }
    return s;
}

namespace {

// JSON text of UTF-8 `text`: quotes and backslashes escaped, the rest as it is.
std::string JsonUtf8(const std::string& text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

std::string JsonCode(OSType type) { return JsonUtf8(CodeText(type)); }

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
                << ",\"offset\":" << a.offset << ",\"size\":" << a.size << ",\"header\":" << a.headerSize
                << ",\"container\":" << (ChildOffsetOf(a.type) >= 0 ? "true" : "false") << "}";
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
        out << "track " << t.id << ": " << CodeText(m.handlerType) << (t.flags & kTrackEnabled ? "" : " (disabled)")
            << ", duration " << t.Duration() << ", media scale " << m.timeScale << ", media duration " << m.duration
            << ", " << m.samples.sampleCount() << " samples in " << m.samples.chunkCount() << " chunks";
        if (!m.valid) out << ", invalid media";
        if (m.tableClamped) out << ", tables clamped";
        out << "\n";
        for (const auto& d : m.samples.descriptions) {
            out << "  description '" << CodeText(d.format) << "'";
            if (d.kind == DescriptionKind::Video)
                out << " " << d.video.width << "x" << d.video.height << " depth " << d.video.depth;
            if (d.kind == DescriptionKind::Sound)
                out << " " << (d.sound.version == 2 ? d.sound.channels32 : d.sound.channels) << " ch, "
                    << Number(d.sound.Rate()) << " Hz";
            out << "\n";
        }
        for (const DataReference& ref : m.dataRefs) {  // data kept elsewhere: where, and whether it opened
            if (ref.flags & DataReference::kSelfReference) continue;
            out << "  data reference '" << CodeText(ref.type) << "'";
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
            out << "  data reference " << r.index << " '" << CodeText(r.type) << "' " << r.names << ": "
                << (r.file ? "reads " + *r.file : std::string("not found")) << "\n";
        for (const auto& r : t.references) {
            out << "  reference '" << CodeText(r.type) << "':";
            for (uint32_t id : r.trackIds) out << " " << id;
            out << "\n";
        }
    }
    for (const auto& item : movie.userData.items())
        out << "user data '" << CodeText(item.type) << "': " << item.data.size() << " bytes\n";
}

void PrintAtomsText(const DataSource& source, std::ostream& out) {
    WalkAtoms(source, [&](const Atom& a, int depth) {
        out << std::string(size_t(depth) * 2, ' ') << "'" << CodeText(a.type) << "' at " << a.offset << ", "
            << a.size << " bytes" << (a.headerSize >= 16 && a.type != FourCC("uuid") ? " (64-bit size)" : "")
            << (a.clamped ? " (clamped)" : "") << "\n";
    });
}

}  // namespace mtb
