// WindowsVolumeInformationZPX: name, serial, file system and capabilities
// of a volume, read once when the object is made.
#include <cstddef>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/volume_query.h"
#include "glue/classes.h"

namespace windows {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

// The properties in their documented order; Booleans take one byte.
struct VolumeData {
    bool valid;
    bool caseIsPreserved;
    HostString path;
    bool caseSensitive;
    HostString name;
    bool supportsUnicodeFilenames;
    int32_t serial;
    bool supportsFileCompression;
    int32_t maxNameLength;
    bool isCompressedVolume;
    HostString fileSystemName;
    bool supportsFileEncryption;
};

extern ClassDefinition gVolumeClass;

VolumeData* Data(HostObject o) { return bridge::InstanceData<VolumeData>(gVolumeClass, o); }

// Text of the volume calls is UTF-8, the ANSI code page here.
HostString Text(const std::string& s) { return bridge::BuildHostString(s, rbsdk::kEncodingUTF8); }

void Query(VolumeData* d, const std::string& root) {
    const auto facts = QueryVolume(root);
    if (!facts) return;
    d->valid = true;
    d->name = Text(facts->name);
    d->fileSystemName = Text(facts->fileSystemName);
    d->serial = static_cast<int32_t>(facts->serial);
    d->maxNameLength = static_cast<int32_t>(facts->maxNameLength);
    d->caseSensitive = facts->caseSensitive;
    d->caseIsPreserved = facts->caseIsPreserved;
    d->supportsUnicodeFilenames = facts->supportsUnicodeFilenames;
    d->supportsFileCompression = facts->supportsFileCompression;
    d->isCompressedVolume = facts->isCompressedVolume;
    d->supportsFileEncryption = facts->supportsFileEncryption;
}

void ForSystemVolume(HostObject o) {
    VolumeData* d = Data(o);
    if (!d) return;
    d->path = bridge::BuildHostString("C:", rbsdk::kEncodingASCII);
    Query(d, kSystemVolumeRoot);
}

void ForPath(HostObject o, HostString path) {
    VolumeData* d = Data(o);
    if (!d || !path) return;
    bridge::REALLockString(path);
    d->path = path;
    Query(d, std::string(bridge::StringBytes(path)));
}

void Destructor(HostObject o) {
    VolumeData* d = Data(o);
    if (!d) return;
    for (HostString* s : {&d->path, &d->name, &d->fileSystemName}) {
        if (*s) bridge::REALUnlockString(*s);
        *s = nullptr;
    }
}

#define FIELD(f) offsetof(VolumeData, f)

PropertyDefinition gProperties[] = {
    Property("Valid as Boolean", Std(), nullptr, FIELD(valid)),
    Property("CaseIsPreserved as Boolean", Std(), nullptr, FIELD(caseIsPreserved)),
    Property("Path as String", Std(), nullptr, FIELD(path)),
    Property("CaseSensitive as Boolean", Std(), nullptr, FIELD(caseSensitive)),
    Property("Name as String", Std(), nullptr, FIELD(name)),
    Property("SupportsUnicodeFilenames as Boolean", Std(), nullptr, FIELD(supportsUnicodeFilenames)),
    Property("Serial as Integer", Std(), nullptr, FIELD(serial)),
    Property("SupportsFileCompression as Boolean", Std(), nullptr, FIELD(supportsFileCompression)),
    Property("MaxNameLength as Integer", Std(), nullptr, FIELD(maxNameLength)),
    Property("IsCompressedVolume as Boolean", Std(), nullptr, FIELD(isCompressedVolume)),
    Property("FileSystemName as String", Std(), nullptr, FIELD(fileSystemName)),
    Property("SupportsFileEncryption as Boolean", Std(), nullptr, FIELD(supportsFileEncryption)),
};

#undef FIELD

MethodDefinition gMethods[] = {
    {Fn(&ForSystemVolume), nullptr, "Constructor", 0},
    {Fn(&ForPath), nullptr, "Constructor(path as string)", 0},
};

ClassDefinition gVolumeClass = bridge::MakeClassDefinition({
    .name = "WindowsVolumeInformationZPX",
    .dataSize = sizeof(VolumeData),
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
    .flags = 0,
});

}  // namespace

void RegisterVolumeInformationClass() { bridge::RegisterPluginClass(&gVolumeClass); }

}  // namespace windows
