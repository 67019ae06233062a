// File types from their bytes, movie and graphics importers, and movies
// opened from properties.
#include "movietoolbox/importers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/engine.h"
#include "api/image_import.h"
#include "file/data_refs.h"
#include "file/mov_file.h"
#include "io/http_source.h"

using namespace mtb;

namespace {

constexpr size_t kHead = 64;
int32_t gImporterLookups = 0;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool IsImageType(OSType t) {
    return t == FourCC("PNGf") || t == FourCC("JPEG") || t == FourCC("BMPf") || t == FourCC("GIFf") ||
           t == FourCC("TIFF");
}

// The kind of file its first bytes show; 0 when they show none we know.
OSType Sniff(const std::vector<uint8_t>& h) {
    const size_t n = h.size();
    const uint8_t* p = h.data();
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return FourCC("PNGf");
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return FourCC("JPEG");
    if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) return FourCC("GIFf");
    if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) return FourCC("TIFF");
    if (n >= 18 && p[0] == 'B' && p[1] == 'M') {
        const uint32_t info = uint32_t(p[14]) | uint32_t(p[15]) << 8 | uint32_t(p[16]) << 16 | uint32_t(p[17]) << 24;
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124)
            return FourCC("BMPf");
    }
    if (n >= 8) {
        const uint32_t size = Be32(p), type = Be32(p + 4);
        if (type == FourCC("ftyp") && n >= 12 && size >= 12) {
            const uint32_t brand = Be32(p + 8);
            return brand == FourCC("qt  ") ? FourCC("MooV") : FourCC("mpg4");
        }
        const bool sized = size == 0 || size == 1 || size >= 8;
        if (sized && (type == FourCC("moov") || type == FourCC("mdat") || type == FourCC("wide") ||
                      type == FourCC("free") || type == FourCC("skip") || type == FourCC("pnot")))
            return FourCC("MooV");
    }
    return 0;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// The kind a file name's extension or a MIME type names; 0 for none.
OSType FromName(const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
    if (ext == "mov" || ext == "qt") return FourCC("MooV");
    if (ext == "mp4" || ext == "m4a" || ext == "m4v" || ext == "3gp" || ext == "3g2") return FourCC("mpg4");
    if (ext == "png") return FourCC("PNGf");
    if (ext == "jpg" || ext == "jpeg") return FourCC("JPEG");
    if (ext == "bmp") return FourCC("BMPf");
    if (ext == "gif") return FourCC("GIFf");
    if (ext == "tif" || ext == "tiff") return FourCC("TIFF");
    return 0;
}
OSType FromMime(std::string mime) {
    mime = Lower(mime.substr(0, mime.find(';')));
    if (mime == "video/quicktime") return FourCC("MooV");
    if (mime == "video/mp4" || mime == "audio/mp4" || mime == "audio/x-m4a" || mime == "video/3gpp" ||
        mime == "audio/3gpp")
        return FourCC("mpg4");
    if (mime == "image/png") return FourCC("PNGf");
    if (mime == "image/jpeg") return FourCC("JPEG");
    if (mime == "image/bmp") return FourCC("BMPf");
    if (mime == "image/gif") return FourCC("GIFf");
    if (mime == "image/tiff") return FourCC("TIFF");
    return 0;
}

std::vector<uint8_t> FileHead(const std::string& path, OSErr* err) {
    std::vector<uint8_t> head(kHead);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *err = fnfErr;
        return {};
    }
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    *err = noErr;
    return head;
}

std::string PathOfSpec(const FSSpec* fileSpec, OSErr* err) {
    char path[4096];
    *err = FSSpecToNativePathName(fileSpec, path, sizeof path, 0);
    return *err ? std::string() : std::string(path);
}

// The extension atoms after a data reference's fixed part: 'fnam' and 'mime'.
void ReadExtensions(const uint8_t* p, size_t n, std::string* name, std::string* mime) {
    while (n >= 8) {
        const uint32_t size = Be32(p), type = Be32(p + 4);
        if (size < 8 || size > n) return;
        if (size > 8) {
            const size_t len = std::min<size_t>(p[8], size - 9);
            const std::string text(reinterpret_cast<const char*>(p + 9), len);
            if (type == kDataRefExtensionFileName) *name = text;
            if (type == kDataRefExtensionMIMEType) *mime = text;
        }
        p += size, n -= size;
    }
}

// The first bytes of what a data reference names, with its name and MIME type.
OSErr HeadOfDataRef(OSType type, Handle ref, std::vector<uint8_t>* head, std::string* name, std::string* mime) {
    if (!IsLiveHandle(ref)) return nilHandleErr;
    const auto* p = reinterpret_cast<const uint8_t*>(*ref);
    const size_t n = size_t(GetHandleSize(ref));
    if (type == PointerDataHandlerSubType) {
        PointerDataRefRecord record{};
        if (n < sizeof record) return paramErr;
        std::memcpy(&record, p, sizeof record);
        if (record.dataLength < 0 || (!record.data && record.dataLength)) return paramErr;
        const auto* data = static_cast<const uint8_t*>(record.data);
        head->assign(data, data + std::min<size_t>(kHead, size_t(record.dataLength)));
        ReadExtensions(p + sizeof record, n - sizeof record, name, mime);
        return noErr;
    }
    if (type == HandleDataHandlerSubType) {
        Handle data = nullptr;
        if (n < sizeof data) return paramErr;
        std::memcpy(&data, p, sizeof data);
        if (!IsLiveHandle(data)) return nilHandleErr;
        const auto* d = reinterpret_cast<const uint8_t*>(*data);
        head->assign(d, d + std::min<size_t>(kHead, size_t(GetHandleSize(data))));
        ReadExtensions(p + sizeof data, n - sizeof data, name, mime);
        return noErr;
    }
    if (type == URLDataHandlerSubType) {
        const void* end = n ? std::memchr(p, 0, n) : nullptr;
        const std::string url(reinterpret_cast<const char*>(p), end ? size_t(static_cast<const uint8_t*>(end) - p) : n);
        if (end) ReadExtensions(static_cast<const uint8_t*>(end) + 1, n - (static_cast<const uint8_t*>(end) - p) - 1, name, mime);
        if (name->empty()) *name = url.substr(0, url.find_first_of("?#"));
        if (IsHttpUrl(url)) {
            OSErr err = noErr;
            auto source = OpenHttpSource(url, &err);
            if (!source) return err;
            head->resize(kHead);
            head->resize(source->ReadAt(0, head->data(), head->size()));
            return noErr;
        }
    }
    if (type == URLDataHandlerSubType || type == AliasDataHandlerSubType) {
        std::string path;
        if (OSErr err = DataReferencePath(type, p, n, {}, &path)) return err;
        if (name->empty()) *name = path;
        OSErr err = noErr;
        *head = FileHead(path, &err);
        return err;
    }
    return couldNotResolveDataRef;
}

}  // namespace

extern "C" {

OSErr FSpGetFInfo(const FSSpec* fileSpec, FInfo* info) {
    OSErr err = noErr;
    const std::string path = PathOfSpec(fileSpec, &err);
    std::vector<uint8_t> head;
    if (!err && !info) err = paramErr;
    if (!err) head = FileHead(path, &err);
    if (!err) {
        std::memset(info, 0, sizeof *info);
        const OSType t = Sniff(head);
        info->fdType = t ? t : FourCC("????");
        info->fdCreator = FourCC("????");
    }
    SetError(err);
    return err;
}

OSErr GetMovieImporterForDataRef(OSType dataRefType, Handle dataRef, int32_t flags, Component* importer) {
    ++gImporterLookups;
    if (importer) *importer = 0;
    std::vector<uint8_t> head;
    std::string name, mime;
    OSErr err = !importer ? OSErr(paramErr) : HeadOfDataRef(dataRefType, dataRef, &head, &name, &mime);
    OSType kind = 0;
    if (!err) {
        kind = Sniff(head);
        if (!kind) kind = FromMime(mime);
        if (!kind && head.empty()) kind = FromName(name);  // nothing to read yet: the name tells
        if (kind && IsImageType(kind) && (flags & kGetMovieImporterDontConsiderGraphicsImporters)) kind = 0;
        if (kind) *importer = FindComponentOf(kMovieImportType, kind);
        if (!*importer) err = noMovieImporterForDataRef;
    }
    SetError(err);
    return err;
}

OSErr GetGraphicsImporterForFile(const FSSpec* fileSpec, ComponentInstance* gi) {
    if (gi) *gi = 0;
    OSErr err = !gi ? paramErr : noErr;
    const std::string path = !err ? PathOfSpec(fileSpec, &err) : std::string();
    std::vector<uint8_t> head;
    if (!err) head = FileHead(path, &err);
    if (!err) {
        const OSType kind = Sniff(head);
        Component c = IsImageType(kind) ? FindComponentOf(kGraphicsImporterComponentType, kind) : 0;
        if (c) {  // the importer reads it: the image must decode
            OSErr readErr = noErr;
            auto source = OpenFileSource(path, &readErr);
            std::vector<uint8_t> bytes(source && source->Size() <= (256ull << 20) ? size_t(source->Size()) : 0);
            if (bytes.empty() || !source->ReadExact(0, bytes.data(), bytes.size()) || !StillImageDecodes(bytes)) c = 0;
        }
        *gi = c ? OpenComponent(c) : 0;
        err = *gi ? OSErr(noErr) : OSErr(noGraphicsImporterForFile);
    }
    SetError(err);
    return err;
}

int32_t MovieImporterLookupCountForTesting(void) { return gImporterLookups; }

OSErr NewMovieFromProperties(uint32_t count, QTNewMoviePropertyElement* props, uint32_t, QTNewMoviePropertyElement*,
                             ::Movie* newMovie) {
    if (newMovie) *newMovie = 0;
    OSErr err = !newMovie || (count && !props) ? paramErr : noErr;
    std::string path;
    bool active = false;
    std::vector<QTNewMoviePropertyElement*> audio;
    for (uint32_t i = 0; !err && i < count; ++i) {
        QTNewMoviePropertyElement& p = props[i];
        p.propStatus = noErr;
        const bool boolean = p.propValueSize == sizeof(Boolean) && p.propValueAddress;
        if (p.propClass == kQTPropertyClass_DataLocation &&
            (p.propID == kQTDataLocationPropertyID_CFStringNativePath ||
             p.propID == kQTDataLocationPropertyID_CFStringPosixPath ||
             p.propID == kQTDataLocationPropertyID_CFStringWindowsPath)) {
            CFStringRef s = nullptr;
            if (p.propValueSize != sizeof s || !p.propValueAddress) {
                p.propStatus = kQTPropertyBadValueSizeErr;
                continue;
            }
            std::memcpy(&s, p.propValueAddress, sizeof s);
            std::vector<char> buf(size_t(CFStringGetLength(s)) * 3 + 1);
            if (!CFStringGetCString(s, buf.data(), CFIndex(buf.size()), kCFStringEncodingUTF8)) {
                p.propStatus = paramErr;
                continue;
            }
            path = buf.data();
        } else if (p.propClass == kQTPropertyClass_NewMovieProperty && p.propID == kQTNewMoviePropertyID_Active) {
            if (boolean) active = *static_cast<const Boolean*>(p.propValueAddress) != 0;
            else p.propStatus = kQTPropertyBadValueSizeErr;
        } else if (p.propClass == kQTPropertyClass_MovieInstantiation &&
                   p.propID == kQTMovieInstantiationPropertyID_AsyncOK) {
            if (!boolean) p.propStatus = kQTPropertyBadValueSizeErr;  // loading is done at once either way
        } else if (p.propClass == kQTPropertyClass_Audio) {
            audio.push_back(&p);  // set on the movie once it exists
        } else {
            p.propStatus = kQTPropertyNotSupportedErr;
        }
    }
    if (!err && path.empty()) err = paramErr;
    std::unique_ptr<mtb::Movie> model;
    if (!err) err = ReadMovieFile(path, &model);
    if (!err) {
        *newMovie = AdoptMovie(std::move(model), active);
        err = *newMovie ? noErr : memFullErr;
    }
    if (!err)
        for (QTNewMoviePropertyElement* p : audio)
            p->propStatus = QTSetMovieProperty(*newMovie, p->propClass, p->propID, p->propValueSize, p->propValueAddress);
    SetError(err);
    return err;
}

}  // extern "C"
