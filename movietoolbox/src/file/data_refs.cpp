// Resolving 'alis' and 'url ' data references to files.
#include "file/data_refs.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "file/alias_record.h"

namespace mtb {
namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; false for a broken escape or an encoded zero byte.
bool PercentDecode(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        const int hi = i + 2 < in.size() ? HexValue(in[i + 1]) : -1, lo = hi >= 0 ? HexValue(in[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0)) return false;
        out->push_back(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// The scheme before ':' (letters, digits, '+', '-', '.'; a letter first), or "".
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(uint8_t(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(uint8_t(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    std::string s = url.substr(0, colon);
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

OSErr UrlToPath(const std::string& url, const std::string& holder, std::string* path) {
    if (url.empty()) return couldNotResolveDataRef;  // names nothing
    if (url.find('\0') != std::string::npos) return invalidDataRef;
    const std::string scheme = SchemeOf(url);
    std::string rest = url.substr(scheme.empty() ? 0 : scheme.size() + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!scheme.empty()) {
        if (scheme != "file") return couldNotResolveDataRef;
        if (rest.rfind("//", 0) == 0) {
            const size_t slash = rest.find('/', 2);
            std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            for (char& c : host) c = char(std::tolower(uint8_t(c)));
            if (!host.empty() && host != "localhost") return couldNotResolveDataRef;  // another machine
            rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        }
        if (rest.empty() || rest.front() != '/') return invalidDataRef;
    }
    std::string decoded;
    if (!PercentDecode(rest, &decoded) || decoded.empty()) return invalidDataRef;
    if (decoded.front() != '/') {
        if (holder.empty()) return couldNotResolveDataRef;
        decoded = (fs::path(holder).parent_path() / decoded).string();
    }
    *path = fs::path(decoded).lexically_normal().string();
    return noErr;
}

OSErr DataReferencePath(OSType type, const uint8_t* data, size_t size, const std::string& holder, std::string* path) {
    if (type == FourCC("alis")) {
        AliasInfo info;
        if (!data) return invalidDataRef;
        if (!ParseAliasRecord(data, size, &info)) return invalidDataRef;
        bool moved = false;
        return ResolveAliasPath(info, holder, path, &moved) ? couldNotResolveDataRef : noErr;
    }
    if (type == FourCC("url ")) {
        const auto* end = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
        const std::string url = size ? std::string(reinterpret_cast<const char*>(data), end ? size_t(end - data) : size)
                                     : std::string();
        if (OSErr err = UrlToPath(url, holder, path)) return err;
        return IsRegularFile(*path) ? noErr : couldNotResolveDataRef;
    }
    return couldNotResolveDataRef;
}

std::shared_ptr<DataSource> OpenDataReference(OSType type, const uint8_t* data, size_t size, const std::string& holder,
                                              OSErr* err) {
    std::string path;
    *err = DataReferencePath(type, data, size, holder, &path);
    if (*err) return nullptr;
    auto source = OpenFileSource(path, err);
    if (!source) *err = couldNotResolveDataRef;
    return source;
}

}  // namespace mtb
