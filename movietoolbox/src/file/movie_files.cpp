// File location records (FSSpec) over a process-wide directory table, movie file
// reference numbers, and opening, creating and flattening movie files.
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "api/engine.h"
#include "api/image_import.h"
#include "file/data_refs.h"
#include "file/mov_file.h"
#include "io/http_source.h"
#include "movietoolbox/movie_files.h"

using namespace mtb;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kRoot = 2;

// Directory ids: 2 is "/" (1, its parent, names no folder), others are issued
// as directories are named.
std::vector<std::string>& Directories() {
    static std::vector<std::string> dirs = {"", "", "/"};
    return dirs;
}

int32_t DirectoryId(const std::string& dir) {
    auto& dirs = Directories();
    for (size_t i = kRoot; i < dirs.size(); ++i)
        if (dirs[i] == dir) return int32_t(i);
    dirs.push_back(dir);
    return int32_t(dirs.size() - 1);
}

struct OpenFile {
    std::string path;
    bool writable = false;
    bool hasMovie = false;  // a movie resource was added since it was created
};
std::map<int16_t, OpenFile>& OpenFiles() {
    static std::map<int16_t, OpenFile> files;
    return files;
}
int16_t gNextRefNum = 1;

int16_t NewRefNum(OpenFile file) {
    if (gNextRefNum == INT16_MAX) return 0;
    const int16_t ref = gNextRefNum++;
    OpenFiles()[ref] = std::move(file);
    return ref;
}

OSErr PathOf(const FSSpec* location, std::string* path) {
    if (!location) return paramErr;
    const auto& dirs = Directories();
    if (location->parID < kRoot || size_t(location->parID) >= dirs.size()) return fnfErr;
    const std::string leaf(reinterpret_cast<const char*>(location->name + 1), location->name[0]);
    // A leaf names one entry of its folder: it cannot climb out or be cut short.
    if (leaf == "." || leaf == ".." || leaf.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return bdNamErr;
    fs::path p = fs::path(dirs[location->parID]) / leaf;
    *path = p.string();
    return noErr;
}

FlattenOptions OptionsFor(int32_t flags) {
    FlattenOptions o;
    o.fastStart = (flags & flattenForceMovieResourceBeforeMovieData) != 0;
    o.interleave = !(flags & flattenDontInterleaveFlatten);
    o.enabledTracksOnly = (flags & flattenActiveTracksOnly) != 0;
    o.compressMovieAtom = (flags & flattenCompressMovieResource) != 0;
    return o;
}

// The movie with the state the handle layer keeps outside the model folded in.
mtb::Movie Snapshot(MovieObject& m) {
    mtb::Movie copy = *m.model;
    copy.currentTime = m.timeBase.Time();
    return copy;
}

// The zero-terminated URL a 'url ' reference holds.
std::string UrlText(Handle h) {
    const size_t n = size_t(GetHandleSize(h));
    const char* p = *h;
    const void* end = n ? std::memchr(p, 0, n) : nullptr;
    return std::string(p, end ? size_t(static_cast<const char*>(end) - p) : n);
}

// Whether a movie may be written at `path`; *exists says whether a file (or
// a link to one) is there to be replaced. A folder is never replaced.
OSErr PrepareTarget(const std::string& path, int32_t createFlags, bool* exists = nullptr) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (exists) *exists = fs::exists(status);
    if (fs::is_directory(status)) return notAFileErr;
    if (fs::exists(status) && !(createFlags & createMovieFileDeleteCurFile)) return dupFNErr;
    return noErr;
}

}  // namespace

extern "C" {

OSErr NativePathNameToFSSpec(const char* path, FSSpec* location, int32_t) {
    if (!path || !location) return paramErr;
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec || !p.has_filename()) return bdNamErr;
    const std::string leaf = p.filename().string();
    if (leaf.size() > 255) return bdNamErr;
    const fs::path parent = p.parent_path();
    if (!fs::is_directory(parent, ec)) return dirNFErr;
    std::memset(location, 0, sizeof *location);
    location->vRefNum = -1;
    location->parID = DirectoryId(parent.string());
    location->name[0] = uint8_t(leaf.size());
    std::memcpy(location->name + 1, leaf.data(), leaf.size());
    return noErr;  // a file yet to be made is named as well as one that exists
}

OSErr FSSpecToNativePathName(const FSSpec* location, char* path, int32_t size, int32_t) {
    std::string p;
    if (OSErr err = PathOf(location, &p)) return err;
    if (!path || size <= 0 || p.size() + 1 > size_t(size)) return paramErr;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

OSErr OpenMovieFile(const FSSpec* location, int16_t* resRefNum, int8_t permission) {
    std::string path;
    OSErr err = PathOf(location, &path);
    std::error_code ec;
    if (!err && !fs::is_regular_file(path, ec)) err = fnfErr;
    if (!err && !resRefNum) err = paramErr;
    if (!err) {
        *resRefNum = NewRefNum(OpenFile{path, (permission & 2) != 0});
        if (!*resRefNum) err = memFullErr;
    }
    SetError(err);
    return err;
}

OSErr CloseMovieFile(int16_t resRefNum) {
    const OSErr err = OpenFiles().erase(resRefNum) ? noErr : paramErr;
    SetError(err);
    return err;
}

OSErr NewMovieFromFile(::Movie* movie, int16_t resRefNum, int16_t* resId, unsigned char* resName, int16_t flags,
                       Boolean* dataRefWasChanged) {
    if (movie) *movie = 0;
    if (dataRefWasChanged) *dataRefWasChanged = false;
    if (resName) resName[0] = 0;
    auto it = OpenFiles().find(resRefNum);
    OSErr err = !movie ? paramErr : it == OpenFiles().end() ? paramErr : noErr;
    std::unique_ptr<mtb::Movie> model;
    std::shared_ptr<DataSource> source = !err ? OpenFileSource(it->second.path, &err) : nullptr;
    if (!err) err = ReadMovie(source, &model);
    if (!err) {
        *movie = AdoptMovie(std::move(model), (flags & newMovieActive) != 0);
        err = *movie ? noErr : memFullErr;
    } else if (err == noMovieFound) {
        err = ImportStillImage(*source, (flags & newMovieActive) != 0, movie);  // an image file: one frame
    }
    if (!err && resId) *resId = 128;
    SetError(err);
    return err;
}

OSErr NewMovieFromDataRef(::Movie* movie, int16_t flags, int16_t* id, Handle dataRef, OSType dataRefType) {
    if (movie) *movie = 0;
    if (id) *id = 0;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    std::string path;  // the file an 'alis' or 'url ' reference names
    std::shared_ptr<DataSource> remote;  // an http or https URL
    OSErr err = !movie ? paramErr : !IsLiveHandle(dataRef) ? nilHandleErr : noErr;
    if (!err && dataRefType == PointerDataHandlerSubType) {
        PointerDataRefRecord record{};
        if (GetHandleSize(dataRef) < Size(sizeof record)) {
            err = paramErr;
        } else {
            std::memcpy(&record, *dataRef, sizeof record);
            err = record.dataLength < 0 || (!record.data && record.dataLength > 0) ? paramErr : noErr;
            bytes = static_cast<const uint8_t*>(record.data), size = size_t(record.dataLength);
        }
    } else if (!err && dataRefType == HandleDataHandlerSubType) {
        Handle data = nullptr;
        if (GetHandleSize(dataRef) < Size(sizeof data)) {
            err = paramErr;
        } else {
            std::memcpy(&data, *dataRef, sizeof data);
            err = IsLiveHandle(data) ? noErr : nilHandleErr;
            if (!err) bytes = reinterpret_cast<const uint8_t*>(*data), size = size_t(GetHandleSize(data));
        }
    } else if (!err && dataRefType == FourCC("url ") && IsHttpUrl(UrlText(dataRef))) {
        remote = OpenHttpSource(UrlText(dataRef), &err);
    } else if (!err && (dataRefType == FourCC("alis") || dataRefType == FourCC("url "))) {
        err = DataReferencePath(dataRefType, reinterpret_cast<const uint8_t*>(*dataRef), size_t(GetHandleSize(dataRef)),
                                {}, &path);
    } else if (!err) {
        err = couldNotResolveDataRef;
    }
    std::unique_ptr<mtb::Movie> model;
    std::shared_ptr<DataSource> source = remote;
    if (!err && !source && !path.empty()) source = OpenFileSource(path, &err);
    else if (!err && !source) source = MakeMemorySource(std::vector<uint8_t>(bytes, bytes + size));
    if (!err) err = ReadMovie(source, &model);
    if (!err) {
        *movie = AdoptMovie(std::move(model), (flags & newMovieActive) != 0);
        err = *movie ? noErr : memFullErr;
    } else if (err == noMovieFound && source) {
        err = ImportStillImage(*source, (flags & newMovieActive) != 0, movie);  // an image: one frame
    }
    SetError(err);
    return err;
}

OSErr CreateMovieFile(const FSSpec* location, OSType, int16_t, int32_t createFlags, int16_t* resRefNum, ::Movie* newMovie) {
    if (newMovie) *newMovie = 0;
    std::string path;
    OSErr err = PathOf(location, &path);
    bool exists = false;
    if (!err) err = PrepareTarget(path, createFlags, &exists);
    if (!err && !exists) {
        // An empty file now, so the name is taken; the movie is written by AddMovieResource.
        FILE* f = std::fopen(path.c_str(), "wb");
        err = f ? noErr : permErr;
        if (f) std::fclose(f);
    }
    // A file being replaced stays as it is until AddMovieResource has written
    // the whole new one beside it and renamed it over: a failed or interrupted
    // save never loses it, and the samples it holds are there to be copied.
    int16_t ref = 0;
    if (!err && !(createFlags & createMovieFileDontOpenFile)) {
        ref = NewRefNum(OpenFile{path, true});
        if (!ref) err = memFullErr;
    }
    if (resRefNum) *resRefNum = ref;
    if (!err && newMovie && !(createFlags & createMovieFileDontCreateMovie)) *newMovie = NewMovie(newMovieActive);
    SetError(err);
    return err;
}

OSErr AddMovieResource(::Movie movie, int16_t resRefNum, int16_t* resId, const unsigned char*) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return invalidMovie;
    auto it = OpenFiles().find(resRefNum);
    OSErr err = it == OpenFiles().end() ? paramErr : !it->second.writable ? permErr : noErr;
    // A reference movie: media in other files stay there, named by alias records;
    // media held in memory (or in this very file) are copied in.
    FlattenOptions options;
    // Alias records are relative to where the bytes go: through a link, its target.
    options.referenceFrom =
        !err ? fs::absolute(FileSinkTarget(it->second.path)).lexically_normal().string() : std::string();
    if (!err) err = FlattenMovieToFile(Snapshot(*m), it->second.path, options);
    if (!err) {
        it->second.hasMovie = true;
        if (resId) *resId = 128;
        m->changed = false;
    }
    SetError(err);
    return err;
}

::Movie FlattenMovieData(::Movie movie, int32_t flags, const FSSpec* location, OSType, int16_t, int32_t createFlags) {
    MovieObject* m = LookupMovie(movie);
    if (!m) return 0;
    std::string path;
    OSErr err = PathOf(location, &path);
    if (!err) err = PrepareTarget(path, createFlags);
    if (!err) err = FlattenMovieToFile(Snapshot(*m), path, OptionsFor(flags));
    std::unique_ptr<mtb::Movie> model;
    if (!err) err = ReadMovieFile(path, &model);
    ::Movie result = 0;
    if (!err) {
        result = AdoptMovie(std::move(model), false);
        err = GetMoviesError();
    }
    SetError(err);
    return result;
}

void FlattenMovie(::Movie movie, int32_t flags, const FSSpec* location, OSType creator, int16_t script, int32_t createFlags,
                  int16_t* resId, const unsigned char*) {
    const ::Movie written = FlattenMovieData(movie, flags, location, creator, script, createFlags);
    const OSErr err = GetMoviesError();
    if (written) DisposeMovie(written);
    if (!err && resId) *resId = 128;
    SetError(err);
}

}  // extern "C"
