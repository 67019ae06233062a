// http and https sources over libcurl, read by ranges.
#include "io/http_source.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "movietoolbox/network_data.h"

namespace mtb {
namespace {

constexpr uint64_t kBlock = 64 * 1024;
constexpr uint64_t kWholeLimit = uint64_t(1) << 31;  // a resource sent whole is held in memory

bool gFollow = false;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Response {
    long status = 0;
    std::vector<uint8_t> body;
    std::string contentRange;
    uint64_t limit = kWholeLimit;
    bool tooLarge = false;
};

size_t OnBody(char* p, size_t size, size_t n, void* user) {
    auto* r = static_cast<Response*>(user);
    const size_t len = size * n;
    if (r->body.size() + len > r->limit) {
        r->tooLarge = true;
        return 0;
    }
    r->body.insert(r->body.end(), p, p + len);
    return len;
}

size_t OnHeader(char* p, size_t size, size_t n, void* user) {
    auto* r = static_cast<Response*>(user);
    const std::string line(p, size * n);
    if (line.rfind("HTTP/", 0) == 0) r->contentRange.clear();  // a new response (after 100 Continue)
    const std::string name = "content-range:";
    if (Lower(line.substr(0, name.size())) == name) r->contentRange = line.substr(name.size());
    return size * n;
}

class HttpSource final : public DataSource {
public:
    explicit HttpSource(std::string url) : url_(std::move(url)) {}
    ~HttpSource() override {
        if (curl_) curl_easy_cleanup(curl_);
    }

    OSErr Open() const {
        std::lock_guard<std::mutex> lock(mu_);
        return EnsureOpen();
    }
    uint64_t Size() const override {
        std::lock_guard<std::mutex> lock(mu_);
        return EnsureOpen() ? 0 : size_;
    }
    size_t ReadAt(uint64_t offset, void* dst, size_t count) const override {
        std::lock_guard<std::mutex> lock(mu_);
        if (EnsureOpen() || offset >= size_) return 0;
        count = size_t(std::min<uint64_t>(count, size_ - offset));
        if (whole_) {
            std::memcpy(dst, whole_->data() + offset, count);
            return count;
        }
        const uint64_t first = offset / kBlock, last = (offset + count - 1) / kBlock;
        for (uint64_t b = first; b <= last;) {  // fetch each run of missing blocks in one request
            if (blocks_.count(b)) {
                ++b;
                continue;
            }
            uint64_t end = b;
            while (end + 1 <= last && !blocks_.count(end + 1)) ++end;
            if (Fetch(b, end)) break;
            if (whole_) return ReadWhole(offset, dst, count);
            b = end + 1;
        }
        size_t done = 0;
        auto* out = static_cast<uint8_t*>(dst);
        while (done < count) {
            const uint64_t at = offset + done, b = at / kBlock;
            auto it = blocks_.find(b);
            if (it == blocks_.end()) break;
            const size_t in = size_t(at - b * kBlock);
            if (in >= it->second.size()) break;
            const size_t n = std::min(count - done, it->second.size() - in);
            std::memcpy(out + done, it->second.data() + in, n);
            done += n;
        }
        return done;
    }
    const std::string& url() const { return url_; }
    bool connected() const {
        std::lock_guard<std::mutex> lock(mu_);
        return opened_;
    }

private:
    size_t ReadWhole(uint64_t offset, void* dst, size_t count) const {
        std::memcpy(dst, whole_->data() + offset, count);
        return count;
    }

    // One GET of bytes [from, to] (inclusive; to < 0: from `from` on).
    OSErr Get(uint64_t from, int64_t to, Response* r) const {
        GlobalInit();
        if (!curl_) curl_ = curl_easy_init();
        if (!curl_) return memFullErr;
        curl_easy_reset(curl_);
        const std::string range = std::to_string(from) + "-" + (to >= 0 ? std::to_string(to) : std::string());
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);  // never to another address than the one named
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");           // nor through a proxy from the environment
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);  // a stalled transfer fails
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, r);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, r);
        const CURLcode rc = curl_easy_perform(curl_);
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r->status);
        if (r->tooLarge) return memFullErr;
        if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_UNSUPPORTED_PROTOCOL ||
            rc == CURLE_URL_MALFORMAT || rc == CURLE_SSL_CONNECT_ERROR || rc == CURLE_PEER_FAILED_VERIFICATION)
            return couldNotResolveDataRef;
        if (rc != CURLE_OK) return ioErr;
        return noErr;
    }

    // Total size from "bytes a-b/total"; false when absent or "*".
    static bool TotalOf(const std::string& range, uint64_t* total) {
        const size_t slash = range.find('/');
        if (slash == std::string::npos) return false;
        const char* p = range.c_str() + slash + 1;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 10);
        if (end == p) return false;
        *total = v;
        return true;
    }

    OSErr TakeWhole(Response& r) const {
        size_ = r.body.size();
        whole_ = std::make_shared<std::vector<uint8_t>>(std::move(r.body));
        blocks_.clear();
        return noErr;
    }

    OSErr EnsureOpen() const {
        if (opened_) return openErr_;
        opened_ = true;
        Response r;
        r.limit = kWholeLimit;
        OSErr err = Get(0, int64_t(kBlock - 1), &r);
        uint64_t total = 0;
        if (!err && r.status == 206 && TotalOf(r.contentRange, &total)) {
            size_ = total;
            if (r.body.size() > kBlock) r.body.resize(kBlock);
            blocks_[0] = std::move(r.body);
        } else if (!err && r.status == 200) {
            err = TakeWhole(r);  // the server ignored the range: it sent everything
        } else if (!err && r.status == 416) {
            size_ = 0;  // an empty resource
        } else if (!err) {
            err = couldNotResolveDataRef;
        }
        openErr_ = err;
        return err;
    }

    OSErr Fetch(uint64_t firstBlock, uint64_t lastBlock) const {
        const uint64_t from = firstBlock * kBlock, to = std::min(size_, (lastBlock + 1) * kBlock) - 1;
        Response r;
        r.limit = r.limit < size_ ? r.limit : size_ + 1;
        if (OSErr err = Get(from, int64_t(to), &r)) return err;
        if (r.status == 200) return r.body.size() == size_ ? TakeWhole(r) : OSErr(ioErr);
        if (r.status != 206) return ioErr;
        for (uint64_t b = firstBlock; b <= lastBlock; ++b) {
            const uint64_t at = (b - firstBlock) * kBlock;
            if (at >= r.body.size()) return ioErr;
            const uint64_t n = std::min<uint64_t>(kBlock, r.body.size() - at);
            blocks_[b].assign(r.body.begin() + ptrdiff_t(at), r.body.begin() + ptrdiff_t(at + n));
        }
        return noErr;
    }

    std::string url_;
    mutable std::mutex mu_;
    mutable CURL* curl_ = nullptr;
    mutable bool opened_ = false;
    mutable OSErr openErr_ = noErr;
    mutable uint64_t size_ = 0;
    mutable std::shared_ptr<std::vector<uint8_t>> whole_;
    mutable std::map<uint64_t, std::vector<uint8_t>> blocks_;
};

std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(uint8_t(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.') return {};
    return Lower(url.substr(0, colon));
}

// A reference without a scheme, against the movie's own URL.
std::string Resolve(const std::string& ref, const std::string& base) {
    const size_t authority = base.find("//");
    const size_t pathStart = authority == std::string::npos ? std::string::npos : base.find('/', authority + 2);
    if (pathStart == std::string::npos) return base + "/" + ref;
    if (!ref.empty() && ref[0] == '/') return base.substr(0, pathStart) + ref;
    std::string dir = base.substr(0, base.find_first_of("?#"));
    return dir.substr(0, dir.rfind('/') + 1) + ref;
}

}  // namespace

bool IsHttpUrl(const std::string& url) {
    const std::string s = SchemeOf(url);
    return s == "http" || s == "https";
}

std::string HttpOrigin(const std::string& url) {
    if (!IsHttpUrl(url)) return {};
    const std::string scheme = SchemeOf(url);
    std::string rest = url.substr(scheme.size() + 1);
    if (rest.rfind("//", 0) != 0) return {};
    rest = rest.substr(2);
    std::string host = Lower(rest.substr(0, rest.find_first_of("/?#")));
    host = host.substr(host.rfind('@') == std::string::npos ? 0 : host.rfind('@') + 1);
    const size_t bracket = host.rfind(']');
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket))
        host += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + host;
}

std::shared_ptr<DataSource> OpenHttpSource(const std::string& url, OSErr* err) {
    auto source = std::make_shared<HttpSource>(url);
    *err = source->Open();
    return *err ? nullptr : source;
}

std::shared_ptr<DataSource> DeferredHttpSource(const std::string& url) { return std::make_shared<HttpSource>(url); }

bool SizeIfKnown(const DataSource& source, uint64_t* size) {
    const auto* http = dynamic_cast<const HttpSource*>(&source);
    if (http && !http->connected()) return false;
    *size = source.Size();
    return true;
}

const std::string* HttpUrlOf(const DataSource& source) {
    const auto* http = dynamic_cast<const HttpSource*>(&source);
    return http ? &http->url() : nullptr;
}

std::shared_ptr<DataSource> NetworkDataReference(const uint8_t* data, size_t size, const DataSource& holder) {
    if (!data || !size) return nullptr;
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    std::string url(reinterpret_cast<const char*>(data), end ? size_t(end - data) : size);
    const std::string* base = HttpUrlOf(holder);
    if (SchemeOf(url).empty() && base) url = Resolve(url, *base);
    if (!IsHttpUrl(url)) return nullptr;
    const bool sameServer = base && HttpOrigin(*base) == HttpOrigin(url) && !HttpOrigin(url).empty();
    if (!sameServer && !gFollow) return nullptr;
    return DeferredHttpSource(url);
}

void SetFollowNetworkReferences(bool allow) { gFollow = allow; }
bool FollowNetworkReferences() { return gFollow; }

}  // namespace mtb

extern "C" {
void SetFollowNetworkDataReferences(Boolean allow) { mtb::SetFollowNetworkReferences(allow != 0); }
Boolean GetFollowNetworkDataReferences(void) { return mtb::FollowNetworkReferences(); }
}
