// Shell Link reader and writer. The reader checks every size and offset
// against the bytes it has: a truncated or hostile link reads as nothing.
#include "platform/shell/shell_link_format.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "utf16.h"

namespace platform::shell {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kVolumeIDAndLocalBasePath = 0x1;
constexpr uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr uint32_t kLinkInfoHeaderWithUnicode = 0x24;

// Little-endian reads that fail instead of running past the end.
class Bytes {
public:
    explicit Bytes(std::string_view b) : b_(b) {}
    size_t size() const { return b_.size(); }
    bool Has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    std::optional<uint32_t> U16(size_t at) const {
        if (!Has(at, 2)) return std::nullopt;
        return static_cast<uint32_t>(Byte(at) | Byte(at + 1) << 8);
    }
    std::optional<uint32_t> U32(size_t at) const {
        if (!Has(at, 4)) return std::nullopt;
        return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | static_cast<uint32_t>(Byte(at + 3)) << 24;
    }
    std::optional<uint64_t> U64(size_t at) const {
        const auto lo = U32(at), hi = U32(at + 4);
        if (!lo || !hi) return std::nullopt;
        return *lo | static_cast<uint64_t>(*hi) << 32;
    }
    // A zero-terminated ANSI string that ends before `limit`.
    std::optional<std::string> Ansi(size_t at, size_t limit) const {
        limit = std::min(limit, b_.size());
        for (size_t i = at; i < limit; ++i)
            if (b_[i] == '\0') return std::string(b_.substr(at, i - at));
        return std::nullopt;
    }
    std::optional<std::string> Unicode(size_t at, size_t limit) const {
        limit = std::min(limit, b_.size());
        std::u16string s;
        for (size_t i = at; i + 1 < limit; i += 2) {
            const char16_t c = static_cast<char16_t>(Byte(i) | Byte(i + 1) << 8);
            if (c == 0) return detail::Utf8FromUtf16(s);
            s += c;
        }
        return std::nullopt;
    }
    std::string_view Slice(size_t at, size_t n) const { return b_.substr(at, n); }

private:
    uint32_t Byte(size_t i) const { return static_cast<unsigned char>(b_[i]); }
    std::string_view b_;
};

void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::string& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}
void PutUnicodeZ(std::string& out, std::string_view text) {
    for (char16_t c : detail::Utf16FromUtf8(text)) Put16(out, c);
    Put16(out, 0);
}
void Patch32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The target path the ID list spells: a volume item ("C:\") followed by
// file entries, each by its long name where an extension block gives one.
std::optional<std::string> PathOfIDList(const Bytes& list) {
    std::string path;
    for (size_t at = 0;;) {
        const auto size = list.U16(at);
        if (!size) return std::nullopt;
        if (*size == 0) break;
        if (*size < 3 || !list.Has(at, *size)) return std::nullopt;
        const Bytes item(list.Slice(at, *size));
        const uint32_t type = static_cast<unsigned char>(list.Slice(at + 2, 1)[0]);
        if ((type & 0x70) == 0x20) {  // volume
            if (auto drive = item.Ansi(3, item.size())) path = *drive;
        } else if ((type & 0x70) == 0x30 && item.size() > 14) {  // file entry
            auto name = item.Ansi(14, item.size());
            if (!name) return std::nullopt;
            size_t ext = 14 + name->size() + 1;
            ext += ext % 2;
            const auto extSize = item.U16(ext), version = item.U16(ext + 2), sig = item.U32(ext + 4);
            if (extSize && version && sig && *sig == 0xBEEF0004 && item.Has(ext, *extSize)) {
                const size_t nameAt = ext + (*version >= 8 ? 42 : *version >= 7 ? 38 : 20);
                if (auto longName = item.Unicode(nameAt, ext + *extSize)) name = longName;
            }
            if (!path.empty() && path.back() != '\\') path += '\\';
            path += *name;
        }
        at += *size;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

bool ReadLinkInfo(const Bytes& info, ShellLinkData& link) {
    const auto headerSize = info.U32(4), flags = info.U32(8), volumeAt = info.U32(12), baseAt = info.U32(16),
               netAt = info.U32(20), suffixAt = info.U32(24);
    if (!headerSize || !flags || !volumeAt || !baseAt || !netAt || !suffixAt || *headerSize < 0x1C) return false;
    const bool unicode = *headerSize >= kLinkInfoHeaderWithUnicode;
    const auto baseAtW = unicode ? info.U32(28) : std::optional<uint32_t>(0);
    const auto suffixAtW = unicode ? info.U32(32) : std::optional<uint32_t>(0);
    if (!baseAtW || !suffixAtW) return false;
    const size_t end = info.size();
    std::optional<std::string> suffix = *suffixAtW ? info.Unicode(*suffixAtW, end) : info.Ansi(*suffixAt, end);
    if (!suffix) return false;
    if (*flags & kVolumeIDAndLocalBasePath) {
        const auto volumeSize = info.U32(*volumeAt), type = info.U32(*volumeAt + 4), serial = info.U32(*volumeAt + 8),
                   labelAt = info.U32(*volumeAt + 12);
        if (!volumeSize || !type || !serial || !labelAt || *volumeSize < 0x10 || !info.Has(*volumeAt, *volumeSize))
            return false;
        link.driveType = *type;
        link.driveSerial = *serial;
        const Bytes volume(info.Slice(*volumeAt, *volumeSize));
        std::optional<std::string> label;
        if (*labelAt == 0x14) {
            const auto labelAtW = volume.U32(16);
            if (labelAtW) label = volume.Unicode(*labelAtW, volume.size());
        } else {
            label = volume.Ansi(*labelAt, volume.size());
        }
        if (!label) return false;
        link.volumeLabel = *label;
        auto base = *baseAtW ? info.Unicode(*baseAtW, end) : info.Ansi(*baseAt, end);
        if (!base) return false;
        link.target = *base + *suffix;
    } else if (*flags & kCommonNetworkRelativeLinkAndPathSuffix) {
        const auto netSize = info.U32(*netAt), netNameAt = info.U32(*netAt + 8);
        if (!netSize || !netNameAt || *netSize < 0x14 || !info.Has(*netAt, *netSize)) return false;
        const Bytes net(info.Slice(*netAt, *netSize));
        std::optional<std::string> share;
        if (*netNameAt > 0x14) {
            const auto netNameAtW = net.U32(0x14);
            if (netNameAtW) share = net.Unicode(*netNameAtW, net.size());
        } else {
            share = net.Ansi(*netNameAt, net.size());
        }
        if (!share) return false;
        link.target = suffix->empty() ? *share : *share + "\\" + *suffix;
    }
    return true;
}

}  // namespace

std::optional<ShellLinkData> ReadShellLink(std::string_view bytes) {
    const Bytes b(bytes);
    const auto headerSize = b.U32(0);
    if (!headerSize || *headerSize != kHeaderSize || !b.Has(0, kHeaderSize) ||
        std::memcmp(bytes.data() + 4, kLinkClsid, 16) != 0)
        return std::nullopt;
    ShellLinkData link;
    const uint32_t flags = *b.U32(20);
    link.otherFlags = flags & ~kFieldFlags;
    link.fileAttributes = *b.U32(24);
    link.creationTime = *b.U64(28);
    link.accessTime = *b.U64(36);
    link.writeTime = *b.U64(44);
    link.fileSize = *b.U32(52);
    link.iconIndex = static_cast<int32_t>(*b.U32(56));
    const uint32_t show = *b.U32(60);
    link.showCommand = show == 3 || show == 7 ? show : 1;
    link.hotKey = static_cast<uint16_t>(*b.U16(64));
    size_t at = kHeaderSize;

    if (flags & kHasLinkTargetIDList) {
        const auto listSize = b.U16(at);
        if (!listSize || !b.Has(at + 2, *listSize)) return std::nullopt;
        link.idList = std::string(b.Slice(at + 2, *listSize));
        if (auto path = PathOfIDList(Bytes(link.idList))) link.target = *path;
        at += 2 + *listSize;
    }
    if (flags & kHasLinkInfo) {
        const auto infoSize = b.U32(at);
        if (!infoSize || *infoSize < 0x1C || !b.Has(at, *infoSize)) return std::nullopt;
        if (!(flags & 0x100) && !ReadLinkInfo(Bytes(b.Slice(at, *infoSize)), link)) return std::nullopt;
        at += *infoSize;
        // A link info that spells no path leaves the ID list's: the writer
        // keeps no link info for an empty target, and the link must read back
        // the same.
        if (link.target.empty() && !link.idList.empty())
            if (auto path = PathOfIDList(Bytes(link.idList))) link.target = *path;
    }
    const bool unicode = flags & kIsUnicode;
    std::optional<std::string>* strings[] = {&link.description, &link.relativePath, &link.workingDir, &link.arguments,
                                             &link.iconLocation};
    const uint32_t stringFlags[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
    for (int i = 0; i < 5; ++i) {
        if (!(flags & stringFlags[i])) continue;
        const auto count = b.U16(at);
        const size_t length = count ? *count * (unicode ? 2u : 1u) : 0;
        if (!count || !b.Has(at + 2, length)) return std::nullopt;
        const std::string_view raw = b.Slice(at + 2, length);
        if (unicode) {
            std::u16string s;
            for (size_t k = 0; k < raw.size(); k += 2)
                s += static_cast<char16_t>(static_cast<unsigned char>(raw[k]) | static_cast<unsigned char>(raw[k + 1]) << 8);
            *strings[i] = detail::Utf8FromUtf16(s);
        } else {
            *strings[i] = std::string(raw);
        }
        at += 2 + length;
    }
    // Extra data: blocks until one smaller than 4 bytes (the terminal block),
    // or the end of a file that left the terminal block out.
    while (b.Has(at, 4)) {
        const uint32_t size = *b.U32(at);
        if (size < 4) break;
        if (size < 8 || !b.Has(at, size)) return std::nullopt;
        link.extraBlocks.emplace_back(b.Slice(at, size));
        at += size;
    }
    return link;
}

std::string WriteShellLink(const ShellLinkData& link) {
    uint32_t flags = (link.otherFlags & ~kFieldFlags & ~0x100u) | kIsUnicode;
    if (!link.idList.empty()) flags |= kHasLinkTargetIDList;
    if (!link.target.empty()) flags |= kHasLinkInfo;
    const std::optional<std::string>* strings[] = {&link.description, &link.relativePath, &link.workingDir, &link.arguments,
                                                   &link.iconLocation};
    const uint32_t stringFlags[] = {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation};
    // As the shell does, an empty value is no string at all: its flag stays
    // clear (readers refuse a flagged string of no characters).
    for (int i = 0; i < 5; ++i)
        if (*strings[i] && !(*strings[i])->empty()) flags |= stringFlags[i];

    std::string out;
    Put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), 16);
    Put32(out, flags);
    Put32(out, link.fileAttributes);
    Put64(out, link.creationTime);
    Put64(out, link.accessTime);
    Put64(out, link.writeTime);
    Put32(out, link.fileSize);
    Put32(out, static_cast<uint32_t>(link.iconIndex));
    Put32(out, link.showCommand);
    Put16(out, link.hotKey);
    out.append(10, '\0');

    if (flags & kHasLinkTargetIDList) {
        Put16(out, static_cast<uint32_t>(link.idList.size()));
        out += link.idList;
    }
    if (flags & kHasLinkInfo) {
        const size_t start = out.size();
        out.append(kLinkInfoHeaderWithUnicode, '\0');
        const size_t volumeAt = out.size() - start;
        Put32(out, 0x10 + static_cast<uint32_t>(link.volumeLabel.size()) + 1);
        Put32(out, link.driveType);
        Put32(out, link.driveSerial);
        Put32(out, 0x10);
        out += link.volumeLabel;
        out += '\0';
        // The ANSI path is the target's bytes (UTF-8 is the ANSI code page
        // here); readers that know Unicode take the copy that follows.
        const size_t baseAt = out.size() - start;
        out += link.target;
        out += '\0';
        const size_t suffixAt = out.size() - start;
        out += '\0';
        if ((out.size() - start) % 2) out += '\0';
        const size_t baseAtW = out.size() - start;
        PutUnicodeZ(out, link.target);
        const size_t suffixAtW = out.size() - start;
        Put16(out, 0);
        const uint32_t fields[] = {static_cast<uint32_t>(out.size() - start), kLinkInfoHeaderWithUnicode,
                                   kVolumeIDAndLocalBasePath, static_cast<uint32_t>(volumeAt), static_cast<uint32_t>(baseAt),
                                   0, static_cast<uint32_t>(suffixAt), static_cast<uint32_t>(baseAtW),
                                   static_cast<uint32_t>(suffixAtW)};
        for (size_t i = 0; i < std::size(fields); ++i) Patch32(out, start + 4 * i, fields[i]);
    }
    for (int i = 0; i < 5; ++i) {
        const auto* s = strings[i];
        if (!(flags & stringFlags[i])) continue;
        const std::u16string text = detail::Utf16FromUtf8(**s);
        Put16(out, static_cast<uint32_t>(text.size()));
        for (char16_t c : text) Put16(out, c);
    }
    for (const auto& block : link.extraBlocks) out += block;
    Put32(out, 0);
    return out;
}

std::optional<std::string> PosixFromWindowsPath(std::string_view w) {
    if (w.size() < 2 || (w[0] != 'C' && w[0] != 'c') || w[1] != ':') return std::nullopt;
    std::string out(w.substr(2));
    for (char& c : out)
        if (c == '\\') c = '/';
    if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
    return out;
}

std::string WindowsFromPosixPath(std::string_view p) {
    std::string out = "C:";
    out += p;
    for (size_t i = 2; i < out.size(); ++i)
        if (out[i] == '/') out[i] = '\\';
    if (out.size() == 2) out += '\\';
    return out;
}

}  // namespace platform::shell
