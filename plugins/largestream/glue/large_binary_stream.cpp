// LargeBinaryStreamZPX: the host's face of a FileStream, and its tables;
// ResStreamZPX, its empty subclass.
#include "glue/large_binary_stream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/file_stream.h"

namespace largestream {
namespace {

// Instance data, in the documented order. `file` stands where the Windows
// handle stood: the open file, or null after Close and in a stream that
// host code made with New.
struct StreamData {
    bool canWrite;
    bool noCache;
    bool littleEndian;
    FileStream* file;
};

extern ClassDefinition gStreamClass;

StreamData* Data(HostObject o) { return bridge::InstanceData<StreamData>(gStreamClass, o); }

FileStream* File(HostObject o) {
    StreamData* d = Data(o);
    return d ? d->file : nullptr;
}

bool Little(HostObject o) { return Data(o)->littleEndian; }

void Constructor(HostObject o) {
    StreamData* d = Data(o);
    d->canWrite = false;
    d->noCache = false;
    d->littleEndian = false;
    d->file = nullptr;
}

void Close(HostObject o) {
    StreamData* d = Data(o);
    if (!d) return;
    delete d->file;
    d->file = nullptr;
}

// Properties by param: 0 Length, 1 Position (as Int64 or as Double), 2 EOF.
enum Param : intptr_t { kLength = 0, kPosition = 1, kEOF = 2 };

int64_t GetInt64(HostObject o, intptr_t param) {
    FileStream* f = File(o);
    if (!f) return 0;
    if (param == kLength) return f->Length().value_or(0);
    if (param == kPosition) return f->Position().value_or(0);
    return 0;
}

void SetInt64(HostObject o, intptr_t param, int64_t v) {
    FileStream* f = File(o);
    if (!f) return;
    if (param == kLength) f->SetLength(v);
    else if (param == kPosition) f->SetPosition(v);
}

double GetDouble(HostObject o, intptr_t param) { return static_cast<double>(GetInt64(o, param)); }

void SetDouble(HostObject o, intptr_t param, double v) {
    const double n = std::round(v);
    // Only what an Int64 can hold; NaN and the infinities set no length, and
    // as a position no file can take them.
    if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0)) {
        FileStream* f = File(o);
        if (f && param == kPosition) f->LosePosition(platform::files::ERROR_INVALID_PARAMETER);
        return;
    }
    SetInt64(o, param, static_cast<int64_t>(n));
}

// The code the last move, cut, write or failed read of the file left; 0 for
// a stream without a file.
int32_t GetLastErrorCode(HostObject o, intptr_t) {
    FileStream* f = File(o);
    return f ? static_cast<int32_t>(f->LastError()) : 0;
}

bool GetEOF(HostObject o, intptr_t param) {
    FileStream* f = File(o);
    return param == kEOF && (!f || f->AtEnd());
}

int64_t AllocateInt64(HostObject, int64_t, int32_t) { return 0; }
double AllocateDouble(HostObject, double, int32_t) { return 0.0; }
void Flush(HostObject) {}

HostString RawString(const std::string& bytes) {
    return bridge::BuildHostString(bytes, rbsdk::kEncodingRawBytes);
}

// A new raw-bytes string of `count` bytes for a read to fill: uncleared from
// a host that offers such strings, else zero-filled by REALBuildString.
HostString StringToFill(int32_t count) {
    using NewStringToFillFn = HostString (*)(int32_t length);
    static const auto toFill = reinterpret_cast<NewStringToFillFn>(bridge::ResolveEntry("rbhostNewStringToFill"));
    return toFill ? toFill(count) : bridge::REALBuildString(nullptr, count);
}

HostString Read(HostObject o, int32_t count) {
    FileStream* f = File(o);
    if (!f || count < 1) return nullptr;
    // Straight into a new raw-bytes string when the file holds the whole
    // piece; a short or empty tail goes through a copy (nothing gives nil).
    const size_t want = f->Available(static_cast<size_t>(count));
    if (want == static_cast<size_t>(count)) {
        bridge::StringRef s(StringToFill(count));
        if (!s || !s.get()->buffer) return nullptr;
        const size_t got = f->Read(s.get()->buffer + 1, want);
        if (got == want) return s.release();
        return bridge::BuildHostString(s.get()->buffer + 1, static_cast<int32_t>(got), rbsdk::kEncodingRawBytes);
    }
    return RawString(f->Read(want));
}

HostMemoryBlock ReadBlock(HostObject o, int32_t count) {
    FileStream* f = File(o);
    if (!f || count < 1) return nullptr;
    const std::string bytes = f->Read(static_cast<size_t>(count));
    return bridge::NewMemoryBlockFromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void Write(HostObject o, HostString data) {
    FileStream* f = File(o);
    const std::string_view bytes = bridge::StringBytes(data);
    if (f && !bytes.empty()) f->Write(bytes.data(), bytes.size());
}

void WriteBlock(HostObject o, HostMemoryBlock data, int32_t count) {
    FileStream* f = File(o);
    if (!f || !data || count < 1) return;
    const void* bytes = bridge::memoryBlockGetPtr(data);
    if (!bytes) return;
    // Never past the block's end, nor past the end of the string or record
    // a block of unknown size shows where the host knows it; a block over
    // memory nobody knows (-1) is taken at the caller's word.
    const int32_t size = bridge::MemoryBlockReachableBytes(data);
    const int32_t n = size >= 0 && size < count ? size : count;
    if (n > 0) f->Write(bytes, static_cast<size_t>(n));
}

int32_t ReadByte(HostObject o) {
    FileStream* f = File(o);
    return f ? f->ReadByte() : 0;
}
int32_t ReadShort(HostObject o) {
    FileStream* f = File(o);
    return f ? f->ReadShort(Little(o)) : 0;
}
int32_t ReadLong(HostObject o) {
    FileStream* f = File(o);
    return f ? f->ReadLong(Little(o)) : 0;
}
void WriteByte(HostObject o, int32_t v) {
    if (FileStream* f = File(o)) f->WriteByte(v);
}
void WriteShort(HostObject o, int32_t v) {
    if (FileStream* f = File(o)) f->WriteShort(v, Little(o));
}
void WriteLong(HostObject o, int32_t v) {
    if (FileStream* f = File(o)) f->WriteLong(v, Little(o));
}

HostString ReadPString(HostObject o) {
    FileStream* f = File(o);
    if (!f) return nullptr;
    const auto text = f->ReadPString();
    return text ? RawString(*text) : nullptr;
}

void WritePString(HostObject o, HostString data) {
    FileStream* f = File(o);
    if (!f || !data || !data->buffer) return;
    // The length byte the host keeps ahead of the text (at most 255).
    const std::string_view text = bridge::StringBytes(data);
    f->WritePString(data->buffer[0], text.data(), text.size());
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

constexpr uint32_t kMethodFlags = 4;
constexpr uint32_t kPropertyFlags = 6;
constexpr uint32_t kClassFlags = 4;

PropertyDefinition gProperties[] = {
    Property("Length as Int64", Fn(&GetInt64), Fn(&SetInt64), kLength, kPropertyFlags),
    Property("Position as Int64", Fn(&GetInt64), Fn(&SetInt64), kPosition, kPropertyFlags),
    Property("CanWrite as Boolean", Std(), nullptr, offsetof(StreamData, canWrite), kPropertyFlags),
    Property("NoCache as Boolean", Std(), Std(), offsetof(StreamData, noCache), kPropertyFlags),
    Property("LittleEndian as Boolean", Std(), Std(), offsetof(StreamData, littleEndian), kPropertyFlags),
    Property("EOF as Boolean", Fn(&GetEOF), nullptr, kEOF, kPropertyFlags),
    Property("Length as Double", Fn(&GetDouble), Fn(&SetDouble), kLength, kPropertyFlags),
    Property("Position as Double", Fn(&GetDouble), Fn(&SetDouble), kPosition, kPropertyFlags),
};

MethodDefinition gMethods[] = {
    {Fn(&AllocateInt64), nullptr, "Allocate(count as int64, flags as integer) as int64", kMethodFlags},
    {Fn(&Flush), nullptr, "Flush", kMethodFlags},
    {Fn(&Close), nullptr, "Close", kMethodFlags},
    {Fn(&ReadBlock), nullptr, "ReadBlock(count as integer) as memoryblock", kMethodFlags},
    {Fn(&WriteBlock), nullptr, "WriteBlock(data as memoryblock,count as integer)", kMethodFlags},
    {Fn(&Read), nullptr, "Read(count as integer) as string", kMethodFlags},
    {Fn(&Write), nullptr, "Write(data as string)", kMethodFlags},
    {Fn(&ReadByte), nullptr, "ReadByte as Integer", kMethodFlags},
    {Fn(&WriteByte), nullptr, "WriteByte(data as Integer)", kMethodFlags},
    {Fn(&ReadLong), nullptr, "ReadLong as Integer", kMethodFlags},
    {Fn(&WriteLong), nullptr, "WriteLong(data as Integer)", kMethodFlags},
    {Fn(&ReadShort), nullptr, "ReadShort as Integer", kMethodFlags},
    {Fn(&WriteShort), nullptr, "WriteShort(data as Integer)", kMethodFlags},
    {Fn(&ReadPString), nullptr, "ReadPString as string", kMethodFlags},
    {Fn(&WritePString), nullptr, "WritePString(data as string)", kMethodFlags},
    {Fn(&AllocateDouble), nullptr, "Allocate(count as double, flags as integer) as double", kMethodFlags},
};
static_assert(std::size(gProperties) == kStreamProperties && std::size(gMethods) == kStreamMethods);

// Follows the selected properties for every host version: the stream's way
// to say why a move or write did nothing.
const PropertyDefinition gLastErrorCode =
    Property("LastErrorCode as Integer", Fn(&GetLastErrorCode), nullptr, 0, kPropertyFlags);
PropertyDefinition gRegisteredProperties[kStreamProperties + 1];

ClassDefinition gStreamClass = bridge::MakeClassDefinition({
    .name = "LargeBinaryStreamZPX",
    .dataSize = sizeof(StreamData),
    .constructor = &Constructor,
    .destructor = &Close,
    .properties = gProperties,
    .methods = gMethods,
    .flags = kClassFlags,
});

ClassDefinition gResStreamClass = bridge::MakeClassDefinition({
    .name = "ResStreamZPX",
    .superName = "LargeBinaryStreamZPX",
    .flags = kClassFlags,
});

}  // namespace

void RegisterStreamClasses(const MemberSelection& selection) {
    const uint32_t n = selection.properties.count;
    std::copy_n(gProperties + selection.properties.first, n, gRegisteredProperties);
    gRegisteredProperties[n] = gLastErrorCode;
    gStreamClass.properties = gRegisteredProperties;
    gStreamClass.propertyCount = n + 1;
    gStreamClass.methods = gMethods + selection.methods.first;
    gStreamClass.methodCount = selection.methods.count;
    bridge::RegisterPluginClass(&gStreamClass);
    bridge::RegisterPluginClass(&gResStreamClass);
}

HostObject NewLargeBinaryStream(platform::files::HANDLE handle, bool canWrite) {
    auto file = std::make_unique<FileStream>(handle);
    HostObject o = bridge::PluginNewInstance("LargeBinaryStreamZPX");
    StreamData* d = Data(o);
    if (!d) {
        if (o) bridge::REALUnlockObject(o);
        return nullptr;
    }
    delete d->file;
    d->file = file.release();
    d->canWrite = canWrite;
    return o;
}

}  // namespace largestream
