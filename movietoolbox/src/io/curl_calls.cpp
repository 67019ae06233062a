// The libcurl calls of the http data source, bound on first use
// (core/lazy_library.h).
#include <curl/curl.h>

#include <cstdarg>

#include "core/lazy_library.h"

namespace {

const char kSoname[] = "libcurl.so.4";

void* Curl() {
    static void* const library = mtb::lazy::Open(kSoname);
    return library;
}

template <typename F>
F* Real(const char* name) {
    return reinterpret_cast<F*>(mtb::lazy::Symbol(Curl(), kSoname, name));
}

}  // namespace

RB_LAZY_CALL(Curl(), kSoname, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
RB_LAZY_CALL(Curl(), kSoname, CURL*, curl_easy_init, (void), (), nullptr)
RB_LAZY_CALL(Curl(), kSoname, CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
RB_LAZY_CALL(Curl(), kSoname, void, curl_easy_reset, (CURL * curl), (curl), void())
RB_LAZY_CALL(Curl(), kSoname, void, curl_easy_cleanup, (CURL * curl), (curl), void())

// The option's one argument, read by the type its number says, as libcurl
// itself reads it.
extern "C" __attribute__((visibility("hidden"))) CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto real = Real<CURLcode(CURL*, CURLoption, ...)>("curl_easy_setopt");
    if (!real) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = real(curl, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = real(curl, option, va_arg(ap, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        result = real(curl, option, va_arg(ap, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = real(curl, option, va_arg(ap, curl_off_t));
    } else {
        result = real(curl, option, va_arg(ap, void*));
    }
    va_end(ap);
    return result;
}

// Every piece of information is written through a pointer.
extern "C" __attribute__((visibility("hidden"))) CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto real = Real<CURLcode(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    if (!real) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return real(curl, info, out);
}
