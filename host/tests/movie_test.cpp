// The host's movies and the movie entries: a host movie owns the engine
// movie set on it and disposes it when replaced or released; without the
// engine the entries give 0 and nil.
#include <gtest/gtest.h>

#include "internal.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/testing.h"
#include "rbhost/runtime.h"

namespace {

using rbhost::Value;

template <typename Fn>
Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(rbhost::ResolveHostEntry(name));
}

const auto enter = [] { return Entry<REALenterMoviesFn>("REALenterMovies"); };
const auto get = [] { return Entry<getMovieMovieFn>("getMovieMovie"); };
const auto set = [] { return Entry<REALSetMovieMovieFn>("REALSetMovieMovie"); };

TEST(HostMovies, OwnTheirEngineMovie) {
    rbhost::Runtime rt{rbhost::Options{}};
    EXPECT_EQ(enter()(), 1);
    const int32_t before = MTBOpenMovieCount();
    {
        Value movie = rt.newObject("EditableMovie", {});
        HostMovie host = movie.object();
        EXPECT_EQ(get()(host), 0u);
        const uint32_t first = NewMovie(0), second = NewMovie(0);
        set()(host, first);
        EXPECT_EQ(get()(host), first);
        set()(host, second);  // the first is disposed
        EXPECT_EQ(get()(host), second);
        EXPECT_EQ(GetMovieTimeScale(first), 0);
        EXPECT_EQ(GetMoviesError(), mtb::invalidMovie);
        EXPECT_EQ(MTBOpenMovieCount(), before + 1);
    }
    EXPECT_EQ(MTBOpenMovieCount(), before);  // released with the object
    EXPECT_EQ(get()(nullptr), 0u);
}

TEST(HostMovies, WithoutTheEngine) {
    rbhost::Options options;
    options.noMovies = true;
    rbhost::Runtime rt{options};
    EXPECT_EQ(enter()(), 0);
    Value movie = rt.newObject("Movie", {});
    set()(movie.object(), NewMovie(0));
    EXPECT_EQ(get()(movie.object()), 0u);
    EXPECT_EQ(rt.getProperty(movie, "Duration").asDouble(), 0.0);
}

}  // namespace
