// Alias records: a 150-byte fixed part (kind, volume, parent, name, the
// relative levels) followed by tagged fields, of which we write the folder
// name, the colon-separated classic path, the names in UTF-16 and the POSIX
// path with its mount point, and read back the POSIX path (or the classic
// one when no POSIX path is there).
#include "file/alias_record.h"

#include <filesystem>
#include <sys/stat.h>

#include "io/atom_writer.h"
#include "io/byte_reader.h"

namespace mtb {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFixedSize = 150;
constexpr size_t kMaxPath = 4096;
constexpr uint16_t kVersion = 2;
constexpr char kVolumeName[] = "Local";

enum Tag : int16_t {
    kTagFolderName = 0,
    kTagClassicPath = 2,
    kTagUnicodeName = 14,
    kTagUnicodeVolume = 15,
    kTagPosixPath = 18,
    kTagMountPoint = 19,
    kTagEnd = -1,
};

// A tagged field: tag, length, the bytes, padded to an even length.
void Tag(AtomWriter& w, int16_t tag, const std::string& data) {
    w.U16(uint16_t(tag));
    w.U16(uint16_t(data.size()));
    w.Bytes(data.data(), data.size());
    if (data.size() & 1) w.U8(0);
}

// A UTF-16 name field: a count of units, then the units, big-endian. Bytes
// that are not UTF-8 go through one unit each, as Latin-1.
std::string Utf16Field(const std::string& utf8) {
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = uint8_t(utf8[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        bool good = c < 0x80 || (c >= 0xC0 && i + size_t(extra) < utf8.size());
        for (int k = 1; good && k <= extra; ++k) {
            const uint8_t d = uint8_t(utf8[i + size_t(k)]);
            good = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!good) cp = c;
        i += good ? size_t(extra) + 1 : 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(char16_t(0xD800 + (cp >> 10)));
            units.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(char16_t(cp));
        }
    }
    std::string out;
    out.push_back(char(units.size() >> 8));
    out.push_back(char(units.size()));
    for (char16_t u : units) {
        out.push_back(char(u >> 8));
        out.push_back(char(u));
    }
    return out;
}

// Relative levels between the holder's folder and the target's, counted as
// the classic record does: one for "the same folder".
void RelativeLevels(const fs::path& target, const fs::path& holder, int16_t* from, int16_t* to) {
    const fs::path a = holder.parent_path(), b = target.parent_path();
    auto ia = a.begin(), ib = b.begin();
    while (ia != a.end() && ib != b.end() && *ia == *ib) ++ia, ++ib;
    const auto up = std::distance(ia, a.end()), down = std::distance(ib, b.end());
    if (up + 1 > INT16_MAX || down + 1 > INT16_MAX) return;
    *from = int16_t(up + 1);
    *to = int16_t(down + 1);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

OSErr BuildAliasRecord(const std::string& target, const std::string& holder, std::vector<uint8_t>* record) {
    const fs::path t = fs::path(target).lexically_normal();
    if (!t.is_absolute() || !t.has_filename() || target.size() > kMaxPath) return paramErr;
    int16_t from = -1, to = -1;
    if (!holder.empty()) {
        const fs::path h = fs::path(holder).lexically_normal();
        if (!h.is_absolute()) return paramErr;
        RelativeLevels(t, h, &from, &to);
    }
    const std::string name = t.filename().string();
    const std::string folder = t.parent_path().filename().string();
    std::string classic = kVolumeName;
    for (const auto& part : t.relative_path()) classic += ":" + part.string();

    MemoryAtomWriter w;
    w.U32(0);          // application's own type
    w.U16(0);          // record size, set below
    w.U16(kVersion);
    w.U16(0);          // a file, not a folder
    w.PascalField(kVolumeName, 28);
    w.U32(0);          // volume creation date
    w.U16(0x482B);     // 'H+'
    w.U16(0);          // fixed drive
    w.U32(0);          // parent folder id: ids do not survive across processes here
    w.PascalField(name, 64);
    w.U32(0);          // file number
    w.U32(0);          // file creation date
    w.U32(0);          // file type
    w.U32(0);          // creator
    w.U16(uint16_t(from));
    w.U16(uint16_t(to));
    w.U32(0);          // volume attributes
    w.U16(0);          // volume file system id
    w.Zeros(10);
    Tag(w, kTagFolderName, folder);
    Tag(w, kTagClassicPath, classic);
    Tag(w, kTagUnicodeName, Utf16Field(name));
    Tag(w, kTagUnicodeVolume, Utf16Field(kVolumeName));
    Tag(w, kTagPosixPath, t.string());
    Tag(w, kTagMountPoint, "/");
    w.U16(uint16_t(kTagEnd));
    w.U16(0);
    std::vector<uint8_t>& bytes = w.bytes();
    if (bytes.size() > UINT16_MAX) return paramErr;
    StoreBigEndian(bytes.size(), 2, &bytes[4]);
    *record = w.Take();
    return noErr;
}

bool ParseAliasRecord(const uint8_t* data, size_t size, AliasInfo* info) {
    *info = {};
    ByteReader r(data, size);
    r.U32();
    const size_t declared = r.U16();
    if (size < kFixedSize || declared < kFixedSize) return false;
    r = ByteReader(data, std::min(size, declared));
    r.Skip(50);
    info->name = r.PascalField(64);
    r.Skip(16);
    info->levelsFrom = r.I16();
    info->levelsTo = r.I16();
    r.Skip(16);
    std::string classic;
    while (r.ok() && r.remaining() >= 4) {
        const int16_t tag = r.I16();
        const uint16_t length = r.U16();
        if (tag == kTagEnd || !r.Has(length)) break;
        const std::string value(reinterpret_cast<const char*>(r.cursor()), length);
        r.Skip(length + (length & 1u));
        if (tag == kTagPosixPath) info->path = value;
        if (tag == kTagClassicPath) classic = value;
    }
    if (info->path.empty() && !classic.empty()) {
        // "Volume:folder:file" -> "/folder/file"
        const size_t colon = classic.find(':');
        if (colon != std::string::npos) {
            info->path = classic.substr(colon);
            for (char& c : info->path) c = c == ':' ? '/' : c;
        }
    }
    if (info->path.empty() || info->path.size() > kMaxPath || info->path.find('\0') != std::string::npos) return false;
    if (info->path.front() != '/') info->path.insert(info->path.begin(), '/');
    if (info->name.empty()) info->name = fs::path(info->path).filename().string();
    return true;
}

OSErr ResolveAliasPath(const AliasInfo& info, const std::string& holder, std::string* path, bool* moved) {
    *moved = false;
    const fs::path recorded = fs::path(info.path).lexically_normal();
    if (!holder.empty() && info.levelsFrom >= 1 && info.levelsTo >= 1) {
        fs::path base = fs::path(holder).lexically_normal().parent_path();
        for (int i = 1; i < info.levelsFrom; ++i) base = base.parent_path();
        std::vector<fs::path> parts(recorded.begin(), recorded.end());
        if (parts.size() >= size_t(info.levelsTo) + 1) {  // the root, then at least levelsTo names
            for (size_t i = parts.size() - size_t(info.levelsTo); i < parts.size(); ++i) base /= parts[i];
            if (IsRegularFile(base.string())) {
                *path = base.lexically_normal().string();
                *moved = *path != recorded.string();
                return noErr;
            }
        }
    }
    if (IsRegularFile(recorded.string())) {
        *path = recorded.string();
        return noErr;
    }
    return fnfErr;
}

}  // namespace mtb
