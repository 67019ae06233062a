// Movie, EditableMovie and the FolderItem methods that make them, over the
// movie toolbox; AdvanceMovieClock for programs run on the manual clock.
#include "builtin_movie.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "builtin_classes.h"
#include "builtin_folderitem.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movies.h"
#include "movietoolbox/testing.h"

namespace rbhost {
namespace {

ClassInfo* gMovieClass = nullptr;
ClassInfo* gEditableMovieClass = nullptr;
bool gMoviesEnabled = true;

uint32_t Of(const Value& self) { return EngineMovieOf(self.object()); }

double Seconds(uint32_t m, int64_t value) {
    const TimeScale scale = GetMovieTimeScale(m);
    return scale > 0 ? double(value) / scale : 0.0;
}
TimeValue ToTime(uint32_t m, double seconds) {
    const double t = std::trunc(seconds * GetMovieTimeScale(m));
    return t >= 2147483647.0 ? INT32_MAX : t <= -2147483648.0 ? INT32_MIN : TimeValue(t);
}

Value NewMovieObject(ClassInfo* cls, uint32_t engineMovie) {
    HostObjectRecord* o = AllocateObject(cls);
    if (!o) {
        if (engineMovie) DisposeMovie(engineMovie);
        return Value();
    }
    static_cast<MovieState*>(o->builtin.get())->movie = engineMovie;
    return Value::Object(Obj::Adopt(o));
}

// Opens the first movie of `path`; Nil when the file is not a movie. Without
// the engine an existing file gives an object with no movie behind it.
Value OpenMovie(ClassInfo* cls, const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Value();
    if (!gMoviesEnabled) return NewMovieObject(cls, 0);
    FSSpec location;
    if (NativePathNameToFSSpec(path.c_str(), &location, 0) != mtb::noErr) return Value();
    int16_t ref = 0;
    if (OpenMovieFile(&location, &ref, fsRdPerm) != mtb::noErr) return Value();
    uint32_t movie = 0;
    const OSErr err = NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr);
    CloseMovieFile(ref);
    if (err != mtb::noErr) return Value();
    return NewMovieObject(cls, movie);
}

const std::string& ItemPath(const Value& self) {
    auto* st = BuiltinOf<FolderItemState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a FolderItem");
    return st->path;
}

int32_t LoopFlags(uint32_t m) { return GetTimeBaseFlags(GetMovieTimeBase(m)); }

}  // namespace

MovieState::~MovieState() {
    if (movie) DisposeMovie(movie);
}

void MovieState::Replace(uint32_t next) {
    if (movie && movie != next) DisposeMovie(movie);
    movie = next;
}

bool MoviesEnabled() { return gMoviesEnabled; }

uint32_t EngineMovieOf(HostObject movie) {
    auto* st = BuiltinOf<MovieState>(movie);
    return st && gMoviesEnabled ? st->movie : 0;
}

void SetEngineMovie(HostObject movie, uint32_t engineMovie) {
    if (auto* st = BuiltinOf<MovieState>(movie)) st->Replace(engineMovie);
}

void RegisterMovieClasses(Runtime::Impl& impl) {
    gMoviesEnabled = !impl.options.noMovies;
    MTBUseManualClock(impl.options.manualMovieClock);
    if (gMoviesEnabled) EnterMovies();

    ClassInfo* mv = NewBuiltinClass(impl, "Movie", "Object");
    gMovieClass = mv;
    mv->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<MovieState>(); };
    gEditableMovieClass = NewBuiltinClass(impl, "EditableMovie", "Movie");

    AddBuiltinProperty(mv, "Duration as Double", [](const Value& self) {
        const uint32_t m = Of(self);
        return Value::Double(m ? Seconds(m, GetMovieDuration(m)) : 0.0);
    });
    AddBuiltinProperty(
        mv, "Position as Double",
        [](const Value& self) {
            const uint32_t m = Of(self);
            return Value::Double(m ? Seconds(m, GetMovieTime(m, nullptr)) : 0.0);
        },
        [](const Value& self, Value v) {
            if (const uint32_t m = Of(self)) SetMovieTimeValue(m, ToTime(m, v.asDouble()));
        });
    AddBuiltinMethod(mv, "Play()", [](const Value& self, std::vector<Value>&) {
        if (const uint32_t m = Of(self)) StartMovie(m);
        return Value();
    });
    AddBuiltinMethod(mv, "Stop()", [](const Value& self, std::vector<Value>&) {
        if (const uint32_t m = Of(self)) StopMovie(m);
        return Value();
    });
    AddBuiltinProperty(
        mv, "Rate as Double",
        [](const Value& self) {
            const uint32_t m = Of(self);
            return Value::Double(m ? GetMovieRate(m) / 65536.0 : 0.0);
        },
        [](const Value& self, Value v) {
            if (const uint32_t m = Of(self)) SetMovieRate(m, Fixed(std::lround(v.asDouble() * 65536.0)));
        });
    AddBuiltinProperty(
        mv, "Volume as Integer",
        [](const Value& self) {
            const uint32_t m = Of(self);
            return Value::Integer(m ? GetMovieVolume(m) : 0);
        },
        [](const Value& self, Value v) {
            if (const uint32_t m = Of(self)) SetMovieVolume(m, ShortFixed(v.asInteger()));
        });
    AddBuiltinProperty(
        mv, "Looping as Boolean",
        [](const Value& self) {
            const uint32_t m = Of(self);
            return Value::Boolean(m && (LoopFlags(m) & loopTimeBase));
        },
        [](const Value& self, Value v) {
            if (const uint32_t m = Of(self))
                SetTimeBaseFlags(GetMovieTimeBase(m), v.asBoolean() ? (LoopFlags(m) | loopTimeBase) : 0);
        });
    AddBuiltinProperty(
        mv, "PalindromeLooping as Boolean",
        [](const Value& self) {
            const uint32_t m = Of(self);
            return Value::Boolean(m && (LoopFlags(m) & palindromeLoopTimeBase));
        },
        [](const Value& self, Value v) {
            if (const uint32_t m = Of(self))
                SetTimeBaseFlags(GetMovieTimeBase(m), v.asBoolean() ? (loopTimeBase | palindromeLoopTimeBase)
                                                                    : (LoopFlags(m) & ~palindromeLoopTimeBase));
        });
    AddBuiltinProperty(
        mv, "SelStart as Double",
        [](const Value& self) {
            const uint32_t m = Of(self);
            TimeValue s = 0, d = 0;
            if (m) GetMovieSelection(m, &s, &d);
            return Value::Double(m ? Seconds(m, s) : 0.0);
        },
        [](const Value& self, Value v) {
            const uint32_t m = Of(self);
            if (!m) return;
            TimeValue s = 0, d = 0;
            GetMovieSelection(m, &s, &d);
            SetMovieSelection(m, ToTime(m, v.asDouble()), d);
        });
    AddBuiltinProperty(
        mv, "SelLength as Double",
        [](const Value& self) {
            const uint32_t m = Of(self);
            TimeValue s = 0, d = 0;
            if (m) GetMovieSelection(m, &s, &d);
            return Value::Double(m ? Seconds(m, d) : 0.0);
        },
        [](const Value& self, Value v) {
            const uint32_t m = Of(self);
            if (!m) return;
            TimeValue s = 0, d = 0;
            GetMovieSelection(m, &s, &d);
            SetMovieSelection(m, s, ToTime(m, v.asDouble()));
        });
    for (bool width : {true, false}) {
        AddBuiltinProperty(
            mv, width ? "Width as Integer" : "Height as Integer",
            [width](const Value& self) {
                Rect box{0, 0, 0, 0};
                if (const uint32_t m = Of(self)) GetMovieBox(m, &box);
                return Value::Integer(width ? box.right - box.left : box.bottom - box.top);
            },
            [width](const Value& self, Value v) {
                const uint32_t m = Of(self);
                if (!m) return;
                Rect box;
                GetMovieBox(m, &box);
                (width ? box.right : box.bottom) = int16_t((width ? box.left : box.top) + v.asInteger());
                SetMovieBox(m, &box);
            });
    }

    ClassInfo* fi = impl.classes.at("folderitem");
    AddBuiltinMethod(fi, "OpenAsMovie() as Movie", [](const Value& self, std::vector<Value>&) {
        return OpenMovie(gMovieClass, ItemPath(self));
    });
    AddBuiltinMethod(fi, "OpenAsEditableMovie() as EditableMovie", [](const Value& self, std::vector<Value>&) {
        return OpenMovie(gEditableMovieClass, ItemPath(self));
    });
    AddBuiltinMethod(fi, "CreateMovie() as EditableMovie", [](const Value& self, std::vector<Value>&) {
        const std::string& path = ItemPath(self);
        if (!gMoviesEnabled) return NewMovieObject(gEditableMovieClass, 0);
        FSSpec location;
        const OSErr found = NativePathNameToFSSpec(path.c_str(), &location, 0);
        if (found != mtb::noErr) return Value();
        int16_t ref = 0;
        uint32_t movie = 0;
        if (CreateMovieFile(&location, mtb::FourCC("TVOD"), -1, createMovieFileDeleteCurFile, &ref, &movie) != mtb::noErr)
            return Value();
        // The new file holds the empty movie, so it opens again at once.
        AddMovieResource(movie, ref, nullptr, nullptr);
        CloseMovieFile(ref);
        return NewMovieObject(gEditableMovieClass, movie);
    });
    AddBuiltinGlobal(impl, "AdvanceMovieClock(milliseconds as Double)", [](const Value&, std::vector<Value>& a) {
        const double ns = a[0].asDouble() * 1e6;
        if (ns > 0 && ns < 9.2e18) MTBAdvanceManualClock(int64_t(ns));
        IdleMoviePlayers();
        MoviesTask(0, 0);
        return Value();
    });
}

}  // namespace rbhost
