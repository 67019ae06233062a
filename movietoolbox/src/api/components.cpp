// The component registry: one table built on first use, walked in table
// order. Decompressors over libavcodec are listed one per video format that
// libavcodec decodes and that has a QuickTime sample description code.
#include "movietoolbox/components.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "api/engine.h"
#include "codecs/video_decoder.h"
#include "codecs/video_encoder.h"
#include "movietoolbox/standard_compression.h"

using namespace mtb;

namespace {

struct Entry {
    ComponentDescription cd{};
    std::string name, info;
    int32_t version = 0;
    Component id = 0;
};

struct Instance {
    Component component = 0;
};

constexpr int32_t kToolboxVersion = 0x00010000;

uint32_t SwapTag(uint32_t t) {  // libav's tags keep the first character in the low byte
    return (t >> 24) | (t >> 8 & 0xFF00) | (t << 8 & 0xFF0000) | (t << 24);
}

OSType Code(const char* s) {  // four characters
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

struct Registry {
    std::vector<Entry> entries;
    std::map<Component, size_t> byId;
    std::set<ComponentInstance> instances;
};

void Add(Registry& r, OSType type, OSType subType, OSType maker, std::string name, std::string info,
         int32_t version = kToolboxVersion, uint32_t flags = 0) {
    Entry e;
    e.cd = {type, subType, maker, flags, 0};
    e.name = name.substr(0, 255);
    e.info = info.substr(0, 255);
    e.version = version;
    r.entries.push_back(std::move(e));
}

// Video formats libavcodec decodes, one per codec, each under the first
// QuickTime code libavformat gives it; the toolbox's own three left out.
void AddLibavDecompressors(Registry& r) {
    const AVCodecTag* tables[] = {avformat_get_mov_video_tags(), nullptr};
    std::set<AVCodecID> seen;
    std::set<OSType> codes = {FourCC("raw "), FourCC("rle "), FourCC("jpeg")};
    void* it = nullptr;
    std::vector<std::pair<AVCodecID, const AVCodec*>> decoders;
    while (const AVCodec* c = av_codec_iterate(&it))
        if (av_codec_is_decoder(c) && c->type == AVMEDIA_TYPE_VIDEO && seen.insert(c->id).second)
            decoders.emplace_back(c->id, avcodec_find_decoder(c->id));
    std::sort(decoders.begin(), decoders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int32_t version = int32_t(avcodec_version() >> 8);  // major.minor in 16.16
    for (const auto& [id, decoder] : decoders) {
        const uint32_t tag = av_codec_get_tag(tables, id);
        if (!tag || !decoder) continue;
        const OSType format = SwapTag(tag);
        if (!codes.insert(format).second || !LibavDecodes(format)) continue;
        const AVCodecDescriptor* d = avcodec_descriptor_get(id);
        const std::string name = d && d->long_name ? d->long_name : decoder->name;
        Add(r, kDecompressorComponentType, format, kLibavManufacturer, name,
            std::string("libavcodec decoder ") + decoder->name, version);
    }
}

Registry& Components() {
    static Registry r = [] {
        Registry r;
        const OSType ours[] = {FourCC("raw "), FourCC("rle "), FourCC("jpeg")};
        for (OSType c : ours)
            Add(r, kDecompressorComponentType, c, kToolboxManufacturer, CodecName(c), std::string(CodecName(c)) + " decompressor");
        AddLibavDecompressors(r);
        for (OSType c : ours)
            Add(r, kCompressorComponentType, c, kToolboxManufacturer, CodecName(c), std::string(CodecName(c)) + " compressor");
        Add(r, kMovieImportType, FourCC("MooV"), kToolboxManufacturer, "QuickTime Movie", "Opens QuickTime movie files");
        Add(r, kMovieImportType, FourCC("mpg4"), kToolboxManufacturer, "MPEG-4 File", "Opens MPEG-4, M4A and 3GP files");
        const std::pair<const char*, const char*> images[] = {
            {"PNGf", "PNG"}, {"JPEG", "JPEG"}, {"BMPf", "BMP"}, {"GIFf", "GIF"}, {"TIFF", "TIFF"}};
        for (const auto& [code, name] : images)
            Add(r, kMovieImportType, Code(code), kToolboxManufacturer, std::string(name) + " Image",
                std::string("Opens a ") + name + " image as a one-frame movie", kToolboxVersion,
                movieImportViaGraphicsImporterFlag);
        Add(r, kMovieExportType, FourCC("MooV"), kToolboxManufacturer, "QuickTime Movie",
            "Writes self-contained QuickTime movie files");
        for (const auto& [code, name] : images)
            Add(r, kGraphicsImporterComponentType, Code(code), kToolboxManufacturer, name, std::string("Reads ") + name + " images");
        Add(r, kDataHandlerComponentType, PointerDataHandlerSubType, kToolboxManufacturer, "Pointer Data Handler",
            "Movie data in memory (copied)");
        Add(r, kDataHandlerComponentType, HandleDataHandlerSubType, kToolboxManufacturer, "Handle Data Handler",
            "Movie data in a handle (copied)");
        Add(r, kDataHandlerComponentType, AliasDataHandlerSubType, kToolboxManufacturer, "File Data Handler",
            "Movie files named by alias records");
        Add(r, kDataHandlerComponentType, URLDataHandlerSubType, kToolboxManufacturer, "URL Data Handler",
            "file, http and https URLs, read by ranges");
        const std::pair<const char*, const char*> media[] = {{"vide", "Video"}, {"soun", "Sound"},   {"text", "Text"},
                                                              {"tmcd", "Time Code"}, {"sbtl", "Subtitle"}, {"gnrc", "Generic"}};
        for (const auto& [code, name] : media)
            Add(r, kMediaHandlerComponentType, Code(code), kToolboxManufacturer, std::string(name) + " Media Handler",
                std::string(name) + " media");
        Add(r, kClockComponentType, FourCC("micr"), kToolboxManufacturer, "Monotonic Clock",
            "Movie time from the system's monotonic clock");
        Add(r, StandardCompressionType, StandardCompressionSubType, kToolboxManufacturer, "Standard Image Compression",
            "Image compression settings");
        for (size_t i = 0; i < r.entries.size(); ++i) {
            r.entries[i].id = handles::Issue(handles::Kind::Component, std::make_shared<Entry>(r.entries[i]));
            r.byId[r.entries[i].id] = i;
        }
        return r;
    }();
    return r;
}

bool Matches(const ComponentDescription& have, const ComponentDescription* want) {
    if (!want) return true;
    if (want->componentType && want->componentType != have.componentType) return false;
    if (want->componentSubType && want->componentSubType != have.componentSubType) return false;
    if (want->componentManufacturer && want->componentManufacturer != have.componentManufacturer) return false;
    return (have.componentFlags & want->componentFlagsMask) == (want->componentFlags & want->componentFlagsMask);
}

void SetPascal(Handle h, const std::string& text) {
    if (!IsLiveHandle(h)) return;
    const size_t n = std::min<size_t>(text.size(), 255);
    SetHandleSize(h, Size(n + 1));
    if (GetHandleSize(h) != Size(n + 1)) return;
    (*h)[0] = char(n);
    std::memcpy(*h + 1, text.data(), n);
}

const Entry* EntryOf(Component c) {
    Registry& r = Components();
    auto it = r.byId.find(c);
    return it == r.byId.end() ? nullptr : &r.entries[it->second];
}

}  // namespace

namespace mtb {

bool CloseRegisteredInstance(ComponentInstance ci) {
    Registry& r = Components();
    if (!r.instances.erase(ci)) return false;
    handles::CloseObject(ci, handles::Kind::Component);
    return true;
}

bool IsRegisteredComponent(uint32_t c) { return EntryOf(c) != nullptr; }

Component FindComponentOf(OSType type, OSType subType) {
    for (const Entry& e : Components().entries)
        if (e.cd.componentType == type && e.cd.componentSubType == subType) return e.id;
    return 0;
}

}  // namespace mtb

extern "C" {

Component FindNextComponent(Component previous, ComponentDescription* looking) {
    Registry& r = Components();
    size_t i = 0;
    if (previous) {
        auto it = r.byId.find(previous);
        if (it == r.byId.end()) return 0;
        i = it->second + 1;
    }
    for (; i < r.entries.size(); ++i)
        if (Matches(r.entries[i].cd, looking)) return r.entries[i].id;
    return 0;
}

int32_t CountComponents(ComponentDescription* looking) {
    int32_t n = 0;
    for (const Entry& e : Components().entries) n += Matches(e.cd, looking);
    return n;
}

OSErr GetComponentInfo(Component component, ComponentDescription* cd, Handle name, Handle info, Handle) {
    const Entry* e = EntryOf(component);
    if (!e) return invalidComponentID;
    if (cd) *cd = e->cd;
    SetPascal(name, e->name);
    SetPascal(info, e->info);
    return noErr;
}

ComponentInstance OpenComponent(Component component) {
    const Entry* e = EntryOf(component);
    if (!e) {
        SetError(invalidComponentID);
        return 0;
    }
    if (e->cd.componentType == StandardCompressionType)
        return OpenDefaultComponent(StandardCompressionType, StandardCompressionSubType);
    const ComponentInstance ci = handles::Issue(handles::Kind::Component, std::make_shared<Instance>(Instance{component}));
    if (ci) Components().instances.insert(ci);
    SetError(ci ? noErr : memFullErr);
    return ci;
}

Component GetComponentFromInstance(ComponentInstance instance) {
    Registry& r = Components();
    if (r.instances.count(instance)) {
        auto obj = handles::Find<Instance>(instance, handles::Kind::Component);
        return obj ? obj->component : 0;
    }
    if (!r.byId.count(instance) && handles::FindObject(instance, handles::Kind::Component))
        return FindComponentOf(StandardCompressionType, StandardCompressionSubType);
    return 0;
}

int32_t GetComponentVersion(ComponentInstance instance) {
    const Entry* e = EntryOf(GetComponentFromInstance(instance));
    return e ? e->version : int32_t(invalidComponentID);
}

}  // extern "C"
