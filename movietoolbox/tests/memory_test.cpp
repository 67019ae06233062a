// Memory Manager handles (master pointers, the registry refusing unknown
// ones) and movies opened from 'ptr ' and 'hndl' data references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file/mov_file.h"
#include "movietoolbox/memory.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/testing.h"

using namespace mtb;

namespace {

TEST(MemoryManager, HandlesAreMasterPointersThatResizeAndDispose) {
    Handle h = NewHandleClear(16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 16);
    EXPECT_EQ(std::count(*h, *h + 16, 0), 16);
    std::memcpy(*h, "moviebytes", 10);
    SetHandleSize(h, 1 << 20);  // the block may move; the master pointer follows it
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);
    EXPECT_EQ(std::memcmp(*h, "moviebytes", 10), 0);
    HLock(h);
    SetHandleSize(h, 2 << 20);
    EXPECT_EQ(MemError(), memFullErr);  // a locked block cannot move to grow
    SetHandleSize(h, 4);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    HUnlock(h);
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);

    Handle copy = nullptr;
    EXPECT_EQ(PtrToHand("abc", &copy, 3), noErr);
    EXPECT_EQ(GetHandleSize(copy), 3);
    EXPECT_EQ(std::memcmp(*copy, "abc", 3), 0);
    DisposeHandle(copy);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
}

TEST(MemoryManager, UnknownAndDisposedHandlesAreRefused) {
    char* block = nullptr;
    char** foreign = &block;
    Handle gone = NewHandle(8);
    DisposeHandle(gone);
    for (Handle h : {Handle(nullptr), foreign, gone}) {
        EXPECT_EQ(GetHandleSize(h), 0);
        EXPECT_EQ(MemError(), nilHandleErr);
        SetHandleSize(h, 4);
        EXPECT_EQ(MemError(), nilHandleErr);
        HLock(h);
        EXPECT_EQ(MemError(), nilHandleErr);
        DisposeHandle(h);  // refused, not freed twice
        EXPECT_EQ(MemError(), nilHandleErr);
    }
}

// The bytes of a flattened one-track movie of `frames` samples.
std::vector<uint8_t> MovieBytes(uint32_t frames) {
    mtb::Movie movie;
    auto media = std::make_shared<mtb::Media>();
    media->handlerType = FourCC("vide");
    SampleDescription raw;
    raw.format = FourCC("raw ");
    media->samples.descriptions.push_back(raw);
    for (uint32_t i = 0; i < frames; ++i) media->samples.Append(20, 10, true, 0);
    media->samples.SetChunks({frames}, {1}, {0});
    media->samples.Finish();
    DataReference ref;
    ref.source = MakeMemorySource(std::vector<uint8_t>(frames * 10, 3));
    media->dataRefs.push_back(ref);
    media->duration = media->samples.duration();
    auto track = std::make_shared<mtb::Track>();
    track->id = movie.nextTrackId++;
    track->media = media;
    track->edits.edits = {{media->duration, 0, kFixed1}};
    movie.tracks.push_back(track);
    MemorySink sink;
    EXPECT_EQ(mtb::FlattenMovie(movie, sink), noErr);
    return sink.bytes();
}

Handle HandleHolding(const void* value, size_t size) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(value, &h, Size(size)), noErr);
    return h;
}

TEST(DataRefs, OpenMoviesFromPointersAndHandlesAndCopyTheBytes) {
    std::vector<uint8_t> bytes = MovieBytes(30);
    PointerDataRefRecord record{bytes.data(), Size(bytes.size())};
    Handle ptrRef = HandleHolding(&record, sizeof record);
    Handle data = HandleHolding(bytes.data(), bytes.size());
    Handle hndlRef = HandleHolding(&data, sizeof data);

    ::Movie fromPtr = 0, fromHandle = 0;
    ASSERT_EQ(NewMovieFromDataRef(&fromPtr, newMovieActive, nullptr, ptrRef, PointerDataHandlerSubType), noErr);
    ASSERT_EQ(NewMovieFromDataRef(&fromHandle, 0, nullptr, hndlRef, HandleDataHandlerSubType), noErr);
    std::fill(bytes.begin(), bytes.end(), 0);  // the movies keep their own copies
    DisposeHandle(data);
    for (::Movie m : {fromPtr, fromHandle}) {
        EXPECT_EQ(GetMovieDuration(m), 600);
        EXPECT_EQ(GetMovieTrackCount(m), 1);
        DisposeMovie(m);
    }
    EXPECT_EQ(GetMovieActive(fromPtr), false);  // disposed: a neutral answer
    EXPECT_EQ(MTBOpenMovieCount(), 0);

    // The inner handle is gone now: the 'hndl' reference is refused.
    ::Movie m = 1;
    EXPECT_EQ(NewMovieFromDataRef(&m, 0, nullptr, hndlRef, HandleDataHandlerSubType), nilHandleErr);
    EXPECT_EQ(m, 0u);
    DisposeHandle(ptrRef);
    DisposeHandle(hndlRef);
}

TEST(DataRefs, BadReferencesFailWithTheirErrors) {
    char* block = nullptr;
    const uint8_t junk[64] = {};
    PointerDataRefRecord negative{const_cast<uint8_t*>(junk), -1}, notAMovie{const_cast<uint8_t*>(junk), 64};
    Handle small = NewHandleClear(2), neg = HandleHolding(&negative, sizeof negative),
           junkRef = HandleHolding(&notAMovie, sizeof notAMovie);
    // A URL naming nothing it can resolve (fixed bytes: the pointer record's
    // address bytes would change from run to run).
    Handle nowhere = HandleHolding("nowhere", 8);
    const struct {
        Handle ref;
        OSType type;
        OSErr err;
    } cases[] = {
        {nullptr, PointerDataHandlerSubType, nilHandleErr},
        {&block, PointerDataHandlerSubType, nilHandleErr},
        {small, PointerDataHandlerSubType, paramErr},
        {small, HandleDataHandlerSubType, paramErr},
        {neg, PointerDataHandlerSubType, paramErr},
        {junkRef, PointerDataHandlerSubType, noMovieFound},
        {nowhere, FourCC("url "), couldNotResolveDataRef},
    };
    for (const auto& c : cases) {
        ::Movie m = 1;
        EXPECT_EQ(NewMovieFromDataRef(&m, 0, nullptr, c.ref, c.type), c.err);
        EXPECT_EQ(GetMoviesError(), c.err);
        EXPECT_EQ(m, 0u);
    }
    for (Handle h : {small, neg, junkRef, nowhere}) DisposeHandle(h);
}

}  // namespace
