// Opening movies (memory, strings, handles, URLs, files, properties), the
// toolbox-wide services (error, idle time, Gestalt, access keys, connection
// speed), file tests, and the movie and picture extensions.
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/quicktime.h"
#include "movietoolbox/atoms.h"
#include "movietoolbox/cf_strings.h"
#include "movietoolbox/data_references.h"
#include "movietoolbox/gestalt.h"
#include "movietoolbox/importers.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movie_properties.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/quickdraw.h"

namespace quicktime {

int32_t gQuickTimeAvailable = 0;

HostMovie HostMovieFor(uint32_t movie, bool editable) {
    if (!movie) return nullptr;
    HostObject obj = bridge::PluginNewInstance(editable ? "EditableMovie" : "Movie");
    if (!obj) {
        DisposeMovie(movie);
        return nullptr;
    }
    bridge::REALSetMovieMovie(obj, movie);
    return obj;
}

namespace {

using bridge::Fn;

constexpr OSType kConnectionSpeed = 0x63737064;  // 'cspd'
constexpr OSType kMooV = 0x4D6F6F56;             // 'MooV'
constexpr int16_t kOpenFlags = 0x501;            // active, asynchronous loading and idle import allowed
constexpr int32_t kDefaultConnectionSpeed = 2800;

int32_t Widen(OSErr e) { return int32_t(int16_t(e)); }

// Keeps the current graphics world across a call that may draw.
struct SavedWorld {
    CGrafPtr port = 0;
    GDHandle device = 0;
    SavedWorld() { GetGWorld(&port, &device); }
    ~SavedWorld() { SetGWorld(port, device); }
};

// A length-prefixed copy of text (at most 255 bytes) in a new handle.
Handle PascalHandle(std::string_view text) {
    unsigned char buf[256];
    const size_t n = text.size() > 255 ? 255 : text.size();
    buf[0] = uint8_t(n);
    std::memcpy(buf + 1, text.data(), n);
    Handle h = nullptr;
    return PtrToHand(buf, &h, Size(n + 1)) ? nullptr : h;
}

void AddExtension(ComponentInstance dh, std::string_view text, OSType kind) {
    if (text.empty()) return;
    if (Handle h = PascalHandle(text)) {
        DataHSetDataRefExtension(dh, h, kind);
        DisposeHandle(h);
    }
}

HostMovie OpenFromMemory(const void* p, int32_t n, HostString name, HostString mime) {
    if (!p || n <= 0 || !gQuickTimeAvailable) return nullptr;
    Handle record = NewHandleClear(Size(sizeof(PointerDataRefRecord)));
    if (!record) return nullptr;
    const PointerDataRefRecord r{const_cast<void*>(p), Size(n)};
    std::memcpy(*record, &r, sizeof r);
    ComponentInstance dh = 0;
    const OSErr err = OpenADataHandler(record, PointerDataHandlerSubType, nullptr, 0, 0, 1, &dh);
    DisposeHandle(record);
    if (err) return nullptr;
    AddExtension(dh, bridge::StringBytes(mime), kDataRefExtensionMIMEType);
    AddExtension(dh, bridge::StringBytes(name), kDataRefExtensionFileName);
    Handle ref = nullptr;
    DataHGetDataRef(dh, &ref);
    CloseComponent(dh);
    if (!ref) return nullptr;
    Movie movie = 0;
    int16_t id = 0;
    const OSErr openErr = NewMovieFromDataRef(&movie, kOpenFlags, &id, ref, PointerDataHandlerSubType);
    DisposeHandle(ref);
    return openErr ? nullptr : HostMovieFor(movie, false);
}

// The file location of a folder item; false for nil or a path that names none.
bool SpecOf(HostFolderItem item, FSSpec* fileSpec) {
    bridge::StringRef path(bridge::NativePathOfFolderItem(item));
    if (!path) return false;
    const std::string p(bridge::StringBytes(path.get()));
    return NativePathNameToFSSpec(p.c_str(), fileSpec, 0) == 0;
}

HostMovie OpenFile(HostFolderItem item, int8_t permission, int16_t flags, bool editable) {
    FSSpec fileSpec{};
    if (!SpecOf(item, &fileSpec)) return nullptr;
    int16_t ref = 0;
    if (OpenMovieFile(&fileSpec, &ref, permission)) return nullptr;
    Movie movie = 0;
    int16_t resId = 0;
    const OSErr err = NewMovieFromFile(&movie, ref, &resId, nullptr, flags, nullptr);
    HostMovie result = err ? nullptr : HostMovieFor(movie, editable);
    CloseMovieFile(ref);
    if (err) MTBSetMoviesError(err);  // the opener's error, not the close's
    return result;
}

// --- global methods

int32_t LastQuickTimeError() { return Widen(GetMoviesError()); }

int32_t GetConnectionSpeed() {
    int32_t result = kDefaultConnectionSpeed;
    QTAtomContainer container = nullptr;
    if (GetQuickTimePreference(kConnectionSpeed, &container) == 0) {
        const QTAtom atom = QTFindChildByID(container, kParentAtomIsContainer, kConnectionSpeed, 1, nullptr);
        int32_t size = 0;
        Ptr data = nullptr;
        if (atom && QTGetAtomDataPtr(container, atom, &size, &data) == 0 && size == 4)
            std::memcpy(&result, data, 4);  // as stored
        QTDisposeAtomContainer(container);
    }
    return result;
}

bool SetConnectionSpeed(int32_t speed) {
    QTAtomContainer container = nullptr;
    if (QTNewAtomContainer(&container)) return false;
    OSErr err = QTInsertChild(container, kParentAtomIsContainer, kConnectionSpeed, 1, 0, 4, &speed, nullptr);
    if (!err) err = SetQuickTimePreference(kConnectionSpeed, container);
    const OSErr disposeErr = QTDisposeAtomContainer(container);
    return !err && !disposeErr;
}

void Poll() {
    SavedWorld keep;
    MoviesTask(0, 0);
}

HostMovie OpenMemoryBlock(HostMemoryBlock mem, int32_t offset, int32_t size, HostString name, HostString mime) {
    if (!mem) return nullptr;
    auto* base = static_cast<const uint8_t*>(bridge::memoryBlockGetPtr(mem));
    const int32_t blockSize = bridge::memoryBlockGetSize(mem);
    // A block of known size: the bytes must lie inside it.
    if (blockSize >= 0 && (offset < 0 || size < 0 || offset > blockSize || size > blockSize - offset)) return nullptr;
    return base ? OpenFromMemory(base + offset, size, name, mime) : nullptr;
}

HostMovie OpenString(HostString data, HostString name, HostString mime) {
    if (!data) return nullptr;
    const std::string_view bytes = bridge::StringBytes(data);
    return OpenFromMemory(bytes.data(), int32_t(bytes.size()), name, mime);
}

HostMovie OpenMovieHandle(int32_t movie) { return HostMovieFor(uint32_t(movie), false); }
HostMovie OpenEditableMovieHandle(int32_t movie) { return HostMovieFor(uint32_t(movie), true); }

bool GestaltCall(HostString code, int32_t* result) {
    int32_t value = result ? *result : 0;
    const bool ok = Gestalt(bridge::OSTypeFromHostString(code, true), &value) == 0;
    if (ok && result) *result = value;
    return ok;
}

HostMovie OpenURL(HostString url, int32_t flags) {
    const std::string_view text = bridge::StringBytes(url);
    if (text.empty()) return nullptr;
    Handle h = NewHandleClear(Size(text.size() + 1));
    if (!h) return nullptr;
    std::memcpy(*h, text.data(), text.size());
    Movie movie = 0;
    NewMovieFromDataRef(&movie, int16_t(flags | 1), nullptr, h, URLDataHandlerSubType);
    DisposeHandle(h);
    return HostMovieFor(movie, false);
}

template <OSErr (*Call)(const unsigned char*, int32_t, Handle)>
int32_t AccessKey(HostString keyType, int32_t flags, HostString key) {
    const std::string_view bytes = bridge::StringBytes(key);
    Handle h = nullptr;
    if (OSErr err = PtrToHand(bytes.data(), &h, Size(bytes.size()))) return Widen(err);
    const std::string_view type = bridge::StringBytes(keyType);
    unsigned char pascal[256];
    pascal[0] = uint8_t(type.size() > 255 ? 255 : type.size());
    std::memcpy(pascal + 1, type.data(), pascal[0]);
    const OSErr err = Call(pascal, flags, h);
    DisposeHandle(h);
    return Widen(err);
}

MethodDefinition gGlobals[] = {
    {Fn(&LastQuickTimeError), nullptr, "LastQuickTimeErrorZPX as integer", 0},
    {Fn(&GetConnectionSpeed), nullptr, "QuickTimeGetUsersConnectionSpeedZPX as integer", 0},
    {Fn(&SetConnectionSpeed), nullptr, "QuickTimeSetUsersConnectionSpeedZPX(newspeed as integer) as boolean", 0},
    {Fn(&Poll), nullptr, "QuickTimePollZPX", 0},
    {Fn(&OpenMemoryBlock), nullptr, "OpenMovieFromMemoryBlockZPX(mem as memoryblock, offset as integer, size as integer, name as string, mime as string) as movie", 0},
    {Fn(&OpenString), nullptr, "OpenMovieFromStringZPX(data as string, name as string, mime as string) as movie", 0},
    {Fn(&OpenMovieHandle), nullptr, "OpenMovieHandleZPX(moviehandle as integer) as Movie", 0},
    {Fn(&OpenEditableMovieHandle), nullptr, "OpenEditableMovieHandleZPX(moviehandle as integer) as EditableMovie", 0},
    {Fn(&GestaltCall), nullptr, "GestaltZPX(code as string, byref result as integer) as Boolean", 0},
    {Fn(&OpenURL), nullptr, "OpenMovieURLZPX(url as string, flags as integer) as movie", 0},
    {Fn(&AccessKey<QTRegisterAccessKey>), nullptr, "QTRegisterAccessKeyZPX(accessKeyType as string, flags as integer, accessKey as string) as integer", 0},
    {Fn(&AccessKey<QTUnregisterAccessKey>), nullptr, "QTUnregisterAccessKeyZPX(accessKeyType as string, flags as integer, accessKey as string) as integer", 0},
};
static_assert(std::size(gGlobals) == 12);

// --- folderitem

bool IsMovieFile(HostFolderItem self) {
    FSSpec fileSpec{};
    if (!SpecOf(self, &fileSpec)) return false;
    FInfo info{};
    if (FSpGetFInfo(&fileSpec, &info) == 0 && info.fdType == kMooV) return true;
    AliasHandle alias = nullptr;
    if (QTNewAlias(&fileSpec, &alias, true)) return false;
    Component importer = 0;
    const bool found = GetMovieImporterForDataRef(AliasDataHandlerSubType, alias, kGetMovieImporterDontConsiderGraphicsImporters,
                                                  &importer) == 0 && importer;
    DisposeHandle(alias);  // found or not
    return found;
}

bool IsPictureFile(HostFolderItem self) {
    FSSpec fileSpec{};
    if (!SpecOf(self, &fileSpec)) return false;
    ComponentInstance importer = 0;
    if (GetGraphicsImporterForFile(&fileSpec, &importer) || !importer) return false;
    CloseComponent(importer);
    return true;
}

HostPicture NoThumbnail(HostObject) { return nullptr; }

HostMovie OpenAsMovie(HostFolderItem self) { return OpenFile(self, fsRdPerm, 5, false); }
HostMovie OpenAsEditableMovie(HostFolderItem self) { return OpenFile(self, fsRdWrPerm, 5, true); }
HostMovie OpenAsMovieWithFlags(HostFolderItem self, int32_t flags) { return OpenFile(self, fsRdPerm, int16_t(flags | 5), false); }
HostMovie OpenAsEditableMovieWithFlags(HostFolderItem self, int32_t flags) {
    return OpenFile(self, fsRdWrPerm, int16_t(flags | 5), true);
}

HostMovie OpenAsMovieWithProperties(HostFolderItem self, bool preservePitch, bool async, int32_t quality) {
    int32_t version = 0;
    if (Gestalt(gestaltQuickTime, &version) || version < 0x07000000 || !self) return nullptr;
    bridge::StringRef path(bridge::REALpathFromFolderItem(self));
    if (!path) return nullptr;
    const std::string_view bytes = bridge::StringBytes(path.get());
    const uint32_t code = bridge::REALGetStringEncoding(path.get());
    CFStringRef cf = nullptr;
    if (code == 0x0100) {
        cf = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(bytes.data()), CFIndex(bytes.size() / 2));
    } else {
        const std::string text(bytes);
        cf = CFStringCreateWithCString(nullptr, text.c_str(), code == 0xFFFF ? 0 : code);
    }
    if (!cf) return nullptr;
    Boolean pitch = preservePitch, active = true, asyncOK = async;
    QTNewMoviePropertyElement props[4] = {
        {kQTPropertyClass_DataLocation, kQTDataLocationPropertyID_CFStringWindowsPath, sizeof cf, &cf, 0},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, 1, &pitch, 0},
        {kQTPropertyClass_NewMovieProperty, kQTNewMoviePropertyID_Active, 1, &active, 0},
        {kQTPropertyClass_MovieInstantiation, kQTMovieInstantiationPropertyID_AsyncOK, 1, &asyncOK, 0},
    };
    Movie movie = 0;
    const OSErr err = NewMovieFromProperties(4, props, 0, nullptr, &movie);
    CFRelease(cf);
    if (err || !movie) return nullptr;
    if (quality >= 0) {
        const uint32_t q = uint32_t(quality);
        QTSetMovieProperty(movie, kQTPropertyClass_Audio, kQTAudioPropertyID_RenderQuality, 4, &q);
        QTSetMovieProperty(movie, kQTPropertyClass_SCAudio, kQTSCAudioPropertyID_RenderQuality, 4, &q);
    }
    return HostMovieFor(movie, false);
}

MethodDefinition gFolderItemMethods[] = {
    {Fn(&IsMovieFile), nullptr, "IsMovieFileZPX as boolean", 0},
    {Fn(&IsPictureFile), nullptr, "IsPictureFileZPX as boolean", 0},
    {Fn(&NoThumbnail), nullptr, "MakeThumbnailPictureZPX as picture", 0},
    {Fn(&OpenAsMovie), nullptr, "OpenAsMovieZPX as movie", 0},
    {Fn(&OpenAsEditableMovie), nullptr, "OpenAsEditableMovieZPX as movie", 0},
    {Fn(&OpenAsMovieWithFlags), nullptr, "OpenAsMovieWithFlagsZPX(flags as integer) as movie", 0},
    {Fn(&OpenAsEditableMovieWithFlags), nullptr, "OpenAsEditableMovieWithFlagsZPX(flags as integer) as movie", 0},
    {Fn(&OpenAsMovieWithProperties), nullptr,
     "OpenAsMovieWithPropertiesZPX(RateChangesPreservePitch as boolean=false, Async as boolean=false, quality as integer=-1) as movie", 0},
};
constexpr const char* kPropertiesWithoutDefaults =
    "OpenAsMovieWithPropertiesZPX(RateChangesPreservePitch as boolean, Async as boolean, quality as integer) as movie";

ClassExtensionDefinition gFolderItemExtension = bridge::MakeClassDefinition({
    .name = "folderitem",
    .methods = gFolderItemMethods,
});

// --- movie and picture

void MoviePoll(HostMovie self) {
    SavedWorld keep;
    MoviesTask(self ? bridge::getMovieMovie(self) : 0, 0);
}
float NoVisual(HostMovie) { return 0.0f; }
void IgnoreVisual(HostMovie, float) {}

MethodDefinition gMovieMethods[] = {
    {Fn(&MoviePoll), nullptr, "MoviePollZPX", 0},
    {Fn(&NoVisual), Fn(&IgnoreVisual), "MovieVisualHueZPX as single", 0},
    {Fn(&NoVisual), Fn(&IgnoreVisual), "MovieVisualSaturationZPX as single", 0},
    {Fn(&NoVisual), Fn(&IgnoreVisual), "MovieVisualBrightnessZPX as single", 0},
    {Fn(&NoVisual), Fn(&IgnoreVisual), "MovieVisualContrastZPX as single", 0},
};
ClassExtensionDefinition gMovieExtension = bridge::MakeClassDefinition({
    .name = "movie",
    .methods = gMovieMethods,
});

MethodDefinition gPictureMethods[] = {
    {Fn(&NoThumbnail), nullptr, "MakeThumbnailPictureZPX as picture", 0},
};
ClassExtensionDefinition gPictureExtension = bridge::MakeClassDefinition({
    .name = "picture",
    .methods = gPictureMethods,
});

}  // namespace

void RegisterMovieExtension() { bridge::RegisterClassExtensionRecord(&gMovieExtension); }

void RegisterFolderItemExtension() {
    // Hosts before 6.0 take no default values in declarations.
    if (bridge::CachedHostVersion() < 6.0) gFolderItemMethods[7].declaration = kPropertiesWithoutDefaults;
    bridge::RegisterClassExtensionRecord(&gFolderItemExtension);
}

void RegisterPictureExtension() { bridge::RegisterClassExtensionRecord(&gPictureExtension); }

void RegisterGlobalMethods() { bridge::RegisterGlobalMethods(gGlobals); }

}  // namespace quicktime
