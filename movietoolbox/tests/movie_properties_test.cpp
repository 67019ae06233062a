// Movie properties: each property's type, size, default and round trip, the
// checks on sizes and values, and the aperture dimensions a track carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "api/engine.h"
#include "movietoolbox/movie_properties.h"

using namespace mtb;

namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes BytesOf(T v) {
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

std::unique_ptr<mtb::Movie> OneTrack(bool apertureDimensions) {
    auto movie = std::make_unique<mtb::Movie>();
    auto track = std::make_shared<mtb::Track>();
    track->id = movie->nextTrackId++;
    if (apertureDimensions) track->extra.push_back(OpaqueAtom{FourCC("tapt"), {}});
    movie->tracks.push_back(track);
    return movie;
}

class Properties : public ::testing::Test {
protected:
    void TearDown() override {
        for (::Movie m : made) DisposeMovie(m);
    }
    ::Movie Adopt(std::unique_ptr<mtb::Movie> model) {
        made.push_back(AdoptMovie(std::move(model), true));
        return made.back();
    }
    Bytes Get(::Movie m, QTPropertyClass c, QTPropertyID id, ByteCount size) {
        Bytes out(size);
        ByteCount used = 0;
        EXPECT_EQ(QTGetMovieProperty(m, c, id, size, out.data(), &used), noErr);
        EXPECT_EQ(used, size);
        return out;
    }
    std::vector<::Movie> made;
};

struct Settable {
    QTPropertyClass propClass;
    QTPropertyID id;
    QTPropertyValueType type;
    Bytes initial;
    Bytes changed;
};

const Settable kSettable[] = {
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, typeIEEE32BitFloatingPoint, BytesOf(1.0f), BytesOf(2.5f)},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Mute, typeBoolean, {0}, {1}},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Balance, typeIEEE32BitFloatingPoint, BytesOf(0.0f), BytesOf(-1.0f)},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, typeBoolean, {0}, {1}},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_Pitch, typeIEEE32BitFloatingPoint, BytesOf(0.0f), BytesOf(-1200.0f)},
    {kQTPropertyClass_Audio, kQTAudioPropertyID_RenderQuality, typeUInt32, BytesOf(uint32_t(0x60)),
     BytesOf(uint32_t(0x7F))},
    {kQTPropertyClass_SCAudio, kQTSCAudioPropertyID_RenderQuality, typeUInt32, BytesOf(uint32_t(0x60)),
     BytesOf(uint32_t(0x20))},
    {kQTPropertyClass_Visual, kQTVisualPropertyID_ApertureMode, typeType, BytesOf(uint32_t(kQTApertureMode_Classic)),
     BytesOf(uint32_t(kQTApertureMode_CleanAperture))},
};

TEST_F(Properties, EachSettablePropertyStartsAtItsDefaultAndRoundTrips) {
    const ::Movie m = Adopt(OneTrack(false));
    const ::Movie other = Adopt(OneTrack(false));
    ClearMovieChanged(m);
    for (const Settable& p : kSettable) {
        SCOPED_TRACE(p.id);
        QTPropertyValueType type = 0;
        ByteCount size = 0;
        uint32_t flags = 0;
        ASSERT_EQ(QTGetMoviePropertyInfo(m, p.propClass, p.id, &type, &size, &flags), noErr);
        EXPECT_EQ(type, p.type);
        EXPECT_EQ(size, p.initial.size());
        EXPECT_EQ(flags, uint32_t(kComponentPropertyFlagCanGetNow | kComponentPropertyFlagCanSetNow));
        EXPECT_EQ(Get(m, p.propClass, p.id, size), p.initial);
        ASSERT_EQ(QTSetMovieProperty(m, p.propClass, p.id, size, p.changed.data()), noErr);
        EXPECT_EQ(GetMoviesError(), noErr);
        EXPECT_EQ(Get(m, p.propClass, p.id, size), p.changed);
        EXPECT_EQ(Get(other, p.propClass, p.id, size), p.initial);  // per movie
    }
    EXPECT_FALSE(HasMovieChanged(m));  // nothing here is kept in the file
}

TEST_F(Properties, BooleansReadBackAsOneOrZero) {
    const ::Movie m = Adopt(OneTrack(false));
    const uint8_t seven = 7;
    ASSERT_EQ(QTSetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Mute, 1, &seven), noErr);
    EXPECT_EQ(Get(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Mute, 1), Bytes{1});
}

TEST_F(Properties, ApertureDimensionsComeFromTheTracksAndAreReadOnly) {
    const ::Movie with = Adopt(OneTrack(true));
    const ::Movie without = Adopt(OneTrack(false));
    EXPECT_EQ(Get(with, kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions, 1), Bytes{1});
    EXPECT_EQ(Get(without, kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions, 1), Bytes{0});
    uint32_t flags = 0;
    ASSERT_EQ(QTGetMoviePropertyInfo(with, kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions,
                                     nullptr, nullptr, &flags),
              noErr);
    EXPECT_EQ(flags, uint32_t(kComponentPropertyFlagCanGetNow));
    const uint8_t yes = 1;
    EXPECT_EQ(QTSetMovieProperty(without, kQTPropertyClass_Visual, kQTVisualPropertyID_HasApertureModeDimensions, 1,
                                 &yes),
              kQTPropertyReadOnlyErr);
    EXPECT_EQ(GetMoviesError(), kQTPropertyReadOnlyErr);
}

TEST_F(Properties, UnknownPropertiesSizesAndValuesAreRefused) {
    const ::Movie m = Adopt(OneTrack(false));
    const ::Movie gone = AdoptMovie(OneTrack(false), true);
    DisposeMovie(gone);
    float value = 0.5f;
    const ByteCount four = 4;
    struct Case {
        const char* what;
        ::Movie movie;
        QTPropertyClass propClass;
        QTPropertyID id;
        OSErr get, info;
    };
    const Case cases[] = {
        {"nil movie", 0, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, invalidMovie, invalidMovie},
        {"disposed movie", gone, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, invalidMovie, invalidMovie},
        {"unknown class", m, FourCC("xxxx"), kQTAudioPropertyID_Gain, kQTPropertyNotSupportedErr,
         kQTPropertyNotSupportedErr},
        {"id of another class", m, kQTPropertyClass_Visual, kQTAudioPropertyID_Gain, kQTPropertyNotSupportedErr,
         kQTPropertyNotSupportedErr},
        {"unknown id", m, kQTPropertyClass_Audio, FourCC("volu"), kQTPropertyNotSupportedErr,
         kQTPropertyNotSupportedErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QTGetMovieProperty(c.movie, c.propClass, c.id, four, &value, nullptr), c.get);
        EXPECT_EQ(GetMoviesError(), c.get);
        EXPECT_EQ(QTSetMovieProperty(c.movie, c.propClass, c.id, four, &value), c.get);
        EXPECT_EQ(QTGetMoviePropertyInfo(c.movie, c.propClass, c.id, nullptr, nullptr, nullptr), c.info);
    }

    // Sizes: a bigger buffer is fine for reading; setting needs the exact size.
    uint8_t big[8] = {};
    ByteCount used = 0;
    EXPECT_EQ(QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, 8, big, &used), noErr);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, 3, big, &used),
              kQTPropertyBadValueSizeErr);
    EXPECT_EQ(QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, 4, nullptr, &used), paramErr);
    EXPECT_EQ(QTSetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, 8, big),
              kQTPropertyBadValueSizeErr);
    EXPECT_EQ(QTSetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, 4, nullptr), paramErr);

    // Values out of range leave the property as it was.
    struct Bad {
        QTPropertyClass propClass;
        QTPropertyID id;
        Bytes value;
    };
    const Bad bad[] = {
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, BytesOf(-0.5f)},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, BytesOf(std::nanf(""))},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Gain, BytesOf(INFINITY)},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Balance, BytesOf(1.5f)},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Balance, BytesOf(std::nanf(""))},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_Pitch, BytesOf(std::nanf(""))},
        {kQTPropertyClass_Visual, kQTVisualPropertyID_ApertureMode, BytesOf(uint32_t(FourCC("wide")))},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.id);
        const Bytes before = Get(m, b.propClass, b.id, ByteCount(b.value.size()));
        EXPECT_EQ(QTSetMovieProperty(m, b.propClass, b.id, ByteCount(b.value.size()), b.value.data()), paramErr);
        EXPECT_EQ(Get(m, b.propClass, b.id, ByteCount(b.value.size())), before);
    }
}

}  // namespace
