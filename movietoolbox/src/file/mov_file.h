// Movie files: reading a QuickTime movie into the model, writing the movie
// atom, and flattening a movie into a self-contained file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/atom_reader.h"
#include "io/atom_writer.h"
#include "io/data_sink.h"
#include "io/data_source.h"
#include "model/movie.h"

namespace mtb {

struct ReadOptions {
    uint64_t maxMovieAtomBytes = 256ull << 20;  // a larger 'moov' is refused (memFullErr)
    uint64_t maxInflatedBytes = 64ull << 20;    // a 'cmov' declaring more is refused
    int maxDepth = 24;
    uint64_t maxAtoms = 1'000'000;
};

/// Reads the first movie in `source`. Errors: noMovieFound (no 'moov'),
/// invalidMovie (no usable 'mvhd'), memFullErr (beyond the limits),
/// cantFindHandler (a 'cmov' compressed other than with zlib). A damaged
/// file still gives a movie when its header survives; `problems` says what
/// was clamped.
OSErr ReadMovie(std::shared_ptr<DataSource> source, std::unique_ptr<Movie>* movie, const ReadOptions& options = {});
OSErr ReadMovieFile(const std::string& path, std::unique_ptr<Movie>* movie, const ReadOptions& options = {});

/// The movie atom bytes inside a 'cmov' payload: 'dcom' names the
/// compressor, 'cmvd' holds the inflated size then zlib data. Inflates to at
/// most min(declared size, maxBytes); a short stream gives what it holds.
OSErr InflateMovieResource(const uint8_t* cmov, size_t size, uint64_t maxBytes, std::vector<uint8_t>* moov);
/// The 'cmov' payload ('dcom' + 'cmvd') for a movie atom's bytes.
std::vector<uint8_t> DeflateMovieResource(const std::vector<uint8_t>& moov);

/// Visits every atom of `source` in file order with its depth, descending
/// into the containers the reader knows.
void WalkAtoms(const DataSource& source, const std::function<void(const Atom&, int depth)>& visit,
               uint64_t maxAtoms = 100'000);

/// Writes 'moov' for `movie`, taking each track's chunk offsets as they are
/// in its sample table: 'co64' only for tracks with an offset past 4 GiB,
/// version 1 headers only for values that need 64 bits.
void WriteMovieAtom(const Movie& movie, AtomWriter& out);

struct FlattenOptions {
    bool fastStart = true;       // movie atom before the media data
    bool interleave = true;      // chunks of all tracks in time order
    double chunkSeconds = 0.5;   // target chunk length when interleaving
    bool enabledTracksOnly = false;
    bool compressMovieAtom = false;  // write the movie atom as 'cmov'
    /// Test hook: this many bytes of hole at the start of the media data,
    /// so tests reach 64-bit offsets without writing gigabytes.
    uint64_t leadingHoleForTesting = 0;
    /// A reference movie: the path of the file being written. Media whose
    /// samples all lie in other files are not copied; their data references
    /// become alias records (relative to this file) naming those files.
    /// Media held in memory, or in the file being replaced, are still copied
    /// into the new file's media data, so the file always opens.
    std::string referenceFrom;
};

/// Writes a self-contained movie: 'ftyp' 'qt  ', then the movie atom and the
/// media data ('wide' + 'mdat', 64-bit past 4 GiB) in the order asked,
/// every sample of every written track copied. Errors of reading samples
/// (endOfDataReached, couldNotResolveDataRef) or writing stop the flatten;
/// the sink is then not committed.
OSErr FlattenMovie(const Movie& movie, DataSink& sink, const FlattenOptions& options = {});
/// The same into `path`, replacing it only when the whole file is written.
OSErr FlattenMovieToFile(const Movie& movie, const std::string& path, const FlattenOptions& options = {});

}  // namespace mtb
