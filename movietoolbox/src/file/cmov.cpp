// The compressed movie atom: 'cmov' > 'dcom' (compressor, 'zlib') and
// 'cmvd' (inflated size, then the zlib stream of a whole 'moov' atom).
// Inflation is bounded by the declared size and by the caller's limit.
#include <zlib.h>

#include <algorithm>

#include "file/mov_file.h"
#include "io/byte_reader.h"

namespace mtb {

OSErr InflateMovieResource(const uint8_t* cmov, size_t size, uint64_t maxBytes, std::vector<uint8_t>* moov) {
    auto bytes = MakeMemorySource(std::vector<uint8_t>(cmov, cmov + size));
    AtomLimits limits;
    AtomCursor c(*bytes, 0, bytes->Size(), limits, 0, FourCC("cmov"));
    Atom a;
    OSType compressor = 0;
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
    uint32_t declared = 0;
    const uint8_t* base = MemoryBytes(*bytes)->data();
    while (c.Next(&a)) {
        ByteReader r(base + a.payloadOffset(), size_t(a.payloadSize()));
        if (a.type == FourCC("dcom")) {
            compressor = r.U32();
        } else if (a.type == FourCC("cmvd") && !stream) {
            declared = r.U32();
            if (!r.ok()) return invalidMovie;
            stream = r.cursor();
            streamSize = r.remaining();
        }
    }
    if (!stream) return invalidMovie;
    if (compressor != FourCC("zlib")) return cantFindHandler;
    if (declared > maxBytes) return memFullErr;

    // The buffer grows with the output, so a small stream claiming a large
    // size costs only what it really inflates to.
    moov->clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return memFullErr;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = uInt(std::min<size_t>(streamSize, UINT32_MAX));
    size_t produced = 0;
    int rc = Z_OK;
    while (produced < declared && rc == Z_OK) {
        const size_t grow = std::min<size_t>(declared - produced, std::max<size_t>(64 << 10, produced));
        moov->resize(produced + grow);
        z.next_out = moov->data() + produced;
        z.avail_out = uInt(grow);
        rc = inflate(&z, Z_NO_FLUSH);
        produced += grow - z.avail_out;
        if (rc == Z_BUF_ERROR && z.avail_out != 0) break;  // input ran out
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    inflateEnd(&z);
    // A damaged or short stream still gives what inflated; the movie reader
    // clamps whatever atom it ends inside of.
    if (produced == 0) return invalidMovie;
    moov->resize(produced);
    return noErr;
}

std::vector<uint8_t> DeflateMovieResource(const std::vector<uint8_t>& moov) {
    uLongf bound = compressBound(uLong(moov.size()));
    std::vector<uint8_t> packed(bound);
    compress2(packed.data(), &bound, moov.data(), uLong(moov.size()), Z_BEST_COMPRESSION);
    packed.resize(bound);

    MemoryAtomWriter w;
    w.Begin(FourCC("dcom"));
    w.U32(FourCC("zlib"));
    w.End();
    w.Begin(FourCC("cmvd"));
    w.U32(uint32_t(moov.size()));
    w.Bytes(packed);
    w.End();
    return w.Take();
}

}  // namespace mtb
