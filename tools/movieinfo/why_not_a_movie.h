// Why movieinfo cannot show a file, in words: what the file is when it is
// not a movie (by its first bytes), else what the engine's code means.
#pragma once
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "movietoolbox/errors.h"

namespace mtb {

// "a PNG picture" and the like for the first bytes of a file; "" when unknown.
inline std::string KindOfBytes(const std::string& b) {
    auto at = [&](size_t off, const char* magic) {
        const size_t n = std::strlen(magic);
        return b.size() >= off + n && b.compare(off, n, magic) == 0;
    };
    if (at(0, "\x89PNG\r\n\x1a\n")) return "a PNG picture";
    if (at(0, "\xff\xd8\xff")) return "a JPEG picture";
    if (at(0, "GIF87a") || at(0, "GIF89a")) return "a GIF picture";
    if (at(0, "BM") && b.size() >= 14) return "a BMP picture";
    if (at(0, "II*") || at(0, "MM\0*")) return "a TIFF picture";
    if (at(0, "RIFF") && at(8, "WEBP")) return "a WebP picture";
    if (at(0, "RIFF") && at(8, "WAVE")) return "a WAVE sound";
    if (at(0, "RIFF") && at(8, "AVI ")) return "an AVI video (not a QuickTime movie)";
    if (at(0, "\x1a\x45\xdf\xa3")) return "a Matroska or WebM video (not a QuickTime movie)";
    if (at(0, "OggS")) return "an Ogg stream";
    if (at(0, "fLaC")) return "a FLAC sound";
    if (at(0, "ID3") || (b.size() >= 2 && uint8_t(b[0]) == 0xFF && (uint8_t(b[1]) & 0xE0) == 0xE0)) return "an MP3 sound";
    if (at(0, "%PDF")) return "a PDF document";
    if (at(0, "PK\x03\x04")) return "a ZIP archive";
    if (at(0, "\x1f\x8b")) return "a gzip archive";
    if (at(0, "\x7f" "ELF")) return "a program (ELF)";
    bool text = !b.empty();
    for (unsigned char c : b) text = text && (c >= 0x20 || c == '\n' || c == '\r' || c == '\t' || c >= 0x80);
    return text ? "a text file" : "";
}

// The engine's code in words.
inline std::string CodeInWords(OSErr err) {
    switch (err) {
        case fnfErr: return "no such file";
        case dirNFErr: return "a folder on its path does not exist";
        case permErr: return "permission denied";
        case bdNamErr: return "the name is too long";
        case ioErr: return "it cannot be read";
        case eofErr: return "it ends too soon";
        case memFullErr: return "not enough memory";
        case noMovieFound: return "not a movie: no movie atom in it";
        case invalidMovie:
        case badPublicMovieAtom: return "a damaged movie: its movie atom cannot be read";
        case invalidTrack:
        case invalidMedia:
        case invalidSampleTable:
        case invalidSampleDescription: return "a damaged movie: a track cannot be read";
        case featureUnsupported: return "a movie using what the engine does not support";
        default: return "it cannot be opened as a movie";
    }
}

// "no such file (error -43)", "not a movie: a PNG picture (error -2048)".
inline std::string WhyNotAMovie(const std::string& path, OSErr err) {
    struct stat st {};
    std::string words;
    if (::stat(path.c_str(), &st) != 0) {
        words = errno == ENOENT ? "no such file" : errno == EACCES ? "permission denied" : CodeInWords(err);
    } else if (S_ISDIR(st.st_mode)) {
        words = "a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        words = "not a regular file";
    } else if (st.st_size == 0) {
        words = "an empty file";
    } else if (err == noMovieFound || err == invalidMovie || err == badPublicMovieAtom) {
        std::ifstream f(path, std::ios::binary);
        char head[64];
        f.read(head, sizeof head);
        const std::string kind = KindOfBytes(std::string(head, static_cast<size_t>(f.gcount())));
        words = kind.empty() ? CodeInWords(err) : "not a movie: " + kind;
    } else {
        words = CodeInWords(err);
    }
    return words + " (error " + std::to_string(err) + ")";
}

}  // namespace mtb
