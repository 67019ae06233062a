// Host strings: a record in low memory and its buffer (a length byte, the
// text, a zero byte). Conversions go through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"
#include "known_extents.h"
#include "low_memory.h"
#include "utf_convert.h"

namespace rbhost {
namespace {

const char* IconvName(uint32_t code) {
    switch (code) {
        case rbsdk::kEncodingMacRoman: return "MACINTOSH";
        case rbsdk::kEncodingUTF16: return "UTF-16LE";  // host byte order
        case rbsdk::kEncodingWindowsLatin1: return "CP1252";
        case rbsdk::kEncodingASCII: return "ASCII";
        case rbsdk::kEncodingUTF8: return "UTF-8";
        case rbsdk::kEncodingUTF32: return "UTF-32LE";
        case 0x0201: return "ISO-8859-1";
        default: return nullptr;
    }
}

// iconv descriptors are reused per pair; each use holds the pair's lock.
struct Converter {
    std::mutex lock;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

Converter* ConverterFor(uint32_t from, uint32_t to) {
    static std::mutex tableLock;
    static std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<Converter>> table;
    std::lock_guard<std::mutex> guard(tableLock);
    auto& slot = table[{from, to}];
    if (!slot) {
        slot = std::make_unique<Converter>();
        const char* f = IconvName(from);
        const char* t = IconvName(to);
        if (f && t) slot->cd = iconv_open(t, f);
    }
    return slot->cd == reinterpret_cast<iconv_t>(-1) ? nullptr : slot.get();
}

bool ConvertBytes(std::string_view in, uint32_t from, uint32_t to, std::string& out) {
    Converter* c = ConverterFor(from, to);
    if (!c) return false;
    std::lock_guard<std::mutex> guard(c->lock);
    iconv(c->cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t written = 0;
    while (true) {
        char* dst = out.data() + written;
        size_t dstLeft = out.size() - written;
        size_t r = iconv(c->cd, &src, &srcLeft, &dst, &dstLeft);
        written = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        return false;  // invalid or unrepresentable input
    }
    char* dst = out.data() + written;
    size_t dstLeft = out.size() - written;
    if (iconv(c->cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - dstLeft);
    return true;
}

}  // namespace

namespace {

// The record as allocated: the layout plug-ins read, then a word of the
// host's own, out of their sight.
struct StringBlock {
    HostStringRecord record;
    uint32_t textNoted;  // the text is among the known extents (a plug-in holds it)
};

uint32_t* NotedWord(HostString s) { return &reinterpret_cast<StringBlock*>(s)->textNoted; }
bool TextNoted(HostString s) { return __atomic_load_n(NotedWord(s), __ATOMIC_RELAXED) != 0; }

// A record in low memory (its address fits a host Integer) over a buffer of
// the length byte, `length` bytes of text and a zero byte; text and zero
// byte are left to the caller. The padding word after the count is zero so
// that every word of the record reads as something defined.
HostString NewUninitialisedString(int32_t length, uint32_t encoding) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 2));
    if (!buffer) return nullptr;
    auto* block = static_cast<StringBlock*>(AllocateLowRecord(sizeof(StringBlock)));
    if (!block) {
        std::free(buffer);
        return nullptr;
    }
    std::memset(block, 0, sizeof *block);
    HostStringRecord* record = &block->record;
    record->refCount = 1;
    record->buffer = buffer;
    record->encoding = encoding;
    record->length = length;
    buffer[0] = static_cast<uint8_t>(length > 255 ? 255 : length);
    return record;
}

// Gives a string of one reference its final length, returning its memory.
HostString ShrinkString(HostString s, int32_t length) {
    if (TextNoted(s)) ForgetKnownExtent(s->buffer);
    if (auto* smaller = static_cast<uint8_t*>(std::realloc(s->buffer, static_cast<size_t>(length) + 2)))
        s->buffer = smaller;
    if (TextNoted(s)) NoteKnownExtent(s->buffer, static_cast<size_t>(length) + 1);
    s->length = length;
    s->buffer[0] = static_cast<uint8_t>(length > 255 ? 255 : length);
    s->buffer[length + 1] = 0;
    return s;
}

}  // namespace

HostString NewStringToFill(int32_t length) {
    if (length < 0) return nullptr;
    HostString s = NewUninitialisedString(length, rbsdk::kEncodingRawBytes);
    if (s) s->buffer[length + 1] = 0;
    return s;
}

HostString NewHostString(const void* bytes, int32_t length, uint32_t encoding) {
    if (length < 0) return nullptr;
    HostString s = NewUninitialisedString(length, encoding);
    if (!s) return nullptr;
    if (length > 0 && bytes) std::memcpy(s->buffer + 1, bytes, length);
    else if (length > 0) std::memset(s->buffer + 1, 0, length);
    s->buffer[length + 1] = 0;
    return s;
}

void RetainString(HostString s) {
    if (s) __atomic_add_fetch(&s->refCount, 1, __ATOMIC_RELAXED);
}

void HoldStringForPlugin(HostString s) {
    if (!s) return;
    RetainString(s);
    // A plug-in that keeps a string may show its text as a memory block
    // (as StringMemoryBlockZPX does): its bounds become known. Strings that
    // only pass through host code cost nothing.
    if (s->buffer && !__atomic_exchange_n(NotedWord(s), 1u, __ATOMIC_RELAXED))
        NoteKnownExtent(s->buffer, static_cast<size_t>(s->length) + 1);
}

void ReleaseString(HostString s) {
    if (!s) return;
    if (__atomic_sub_fetch(&s->refCount, 1, __ATOMIC_ACQ_REL) == 0) {
        if (TextNoted(s)) ForgetKnownExtent(s->buffer);
        std::free(s->buffer);
        FreeLowRecord(s);
    }
}

// Raw bytes (0xFFFF) have no text encoding: converting them to a code, or
// converting anything to 0xFFFF, keeps the bytes and marks them with the
// target code. Identical codes copy. Other pairs go through iconv; text that
// cannot be converted (invalid input, a character the target lacks) gives nil.
HostString ConvertHostString(HostString s, uint32_t code) {
    if (!s) return nullptr;
    std::string_view in(reinterpret_cast<const char*>(s->buffer) + 1, s->length);
    if (s->encoding == code || s->encoding == rbsdk::kEncodingRawBytes ||
        code == rbsdk::kEncodingRawBytes || in.empty())
        return NewHostString(in.data(), static_cast<int32_t>(in.size()), code);
    using Direct = ptrdiff_t (*)(std::string_view, uint8_t*);
    Direct direct = nullptr;
    size_t room = 0;
    if (s->encoding == rbsdk::kEncodingUTF8 && code == rbsdk::kEncodingUTF16)
        direct = Utf8ToUtf16LE, room = Utf16BytesForUtf8(in.size());
    else if (s->encoding == rbsdk::kEncodingUTF16 && code == rbsdk::kEncodingUTF8)
        direct = Utf16LEToUtf8, room = Utf8BytesForUtf16(in.size());
    if (direct) {
        if (room > 0x7FFFFFFF) return nullptr;
        HostString r = NewUninitialisedString(static_cast<int32_t>(room), code);
        if (!r) return nullptr;
        ptrdiff_t n = direct(in, r->buffer + 1);
        if (n < 0) {
            ReleaseString(r);
            return nullptr;
        }
        return ShrinkString(r, static_cast<int32_t>(n));
    }
    std::string out;
    if (!ConvertBytes(in, s->encoding, code, out)) return nullptr;
    if (out.size() > 0x7FFFFFFF) return nullptr;
    return NewHostString(out.data(), static_cast<int32_t>(out.size()), code);
}

Str Runtime::convert(const Str& s, uint32_t code) const {
    return Str::Adopt(ConvertHostString(s.get(), code));
}

}  // namespace rbhost
