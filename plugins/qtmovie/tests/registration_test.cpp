// The plug-in as a host sees it through `rbhost inspect`: its classes in
// registration order, then the movie extension, and the built rows of
// QTTrackZPX and the extension in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbtest/rbhost_command.h"

namespace {

// Each of `rows` appears in `text` after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& rows, size_t from = 0) {
    for (const std::string& row : rows) {
        const size_t at = text.find(row, from);
        ASSERT_NE(at, std::string::npos) << row << " missing or out of order in\n" << text;
        from = at + row.size();
    }
}

TEST(QTMovieRegistration, ClassesInOrder) {
    const std::string sub = " inherits QTSampleDescriptionZPX";
    const std::vector<std::string> expected = {"class QTTimeCodeCreationParametersZPX",
                                               "class QTSampleDescriptionZPX",
                                               "class QTVideoSampleDescriptionZPX" + sub,
                                               "class QTSoundSampleDescriptionZPX" + sub,
                                               "class QTSpriteSampleDescriptionZPX" + sub,
                                               "class QTMusicSampleDescriptionZPX" + sub,
                                               "class QTThreeDeeSampleDescriptionZPX" + sub,
                                               "class QTFlashSampleDescriptionZPX" + sub,
                                               "class QTTextSampleDescriptionZPX" + sub,
                                               "class QTTrackZPX",
                                               "class QTTimeCodeZPX"};
    EXPECT_EQ(rbtest::InspectedRegistrations("ZPXQTMoviePlugin"), expected);
}

TEST(QTMovieRegistration, RowsInOrder) {
    const std::string text = rbtest::RunRbhost("inspect ZPXQTMoviePlugin").out;
    ExpectInOrder(text, {"class QTTrackZPX", "Movie as Movie", "Lasterror as Integer", "TrackHandle as Integer",
                         "TrackID as integer", "TrackCreationTime", "TrackModificationTime", "TrackEnabled as boolean",
                         "TrackVolume", "Width as integer", "Height as integer", "SetTrackDimensions(",
                         "Duration as integer", "TimeOffset", "Layer", "MediaHandle as integer", "MediaHandlerHandle",
                         "MediaType as string", "FileCount", "File(index as integer) as folderitem",
                         "AddClonedTrackToMovie(dest as movie, flags as integer) as QTTrackZPX",
                         "NextInterestingTimeZPX(byref time as integer, byref duration as integer) as boolean",
                         "NextInterestingTimeZPX(byref time as integer, byref duration as integer, rate as double)",
                         "SetTrackMatrix(x as integer, y as integer, w as integer, h as integer)", "SoundBalance", "SoundBass", "SoundTreble", "SoundOutputComponentHandle",
                         "SoundGetEffectiveVolume", "SoundGetEffectiveBalance", "SoundLevelMeteringEnabled",
                         "SoundLevelMeterInfo(", "SoundSetEqualizerBands(", "SoundSetDefaultEqualizerBands",
                         "SoundGetEqualizerBandLevels(", "MediaSampleDescriptionCount",
                         "MediaSampleDescription(index as integer) as QTSampleDescriptionZPX",
                         "MediaVideoSampleDescription(", "MediaSoundSampleDescription(", "MediaTextSampleDescription(",
                         "MediaThreeDeeSampleDescription(", "MediaFlashSampleDescription(",
                         "MediaSpriteSampleDescription(", "MediaMusicSampleDescription(",
                         "TimeCodeAtTime(MediaTime as integer) as QTTimeCodeZPX", "CurrentTimeCode as QTTimeCodeZPX",
                         "FrameNumberToTimeCode(timecode as QTTimeCodeZPX)",
                         "TimeCodeToFrameNumber(timecode as QTTimeCodeZPX)",
                         "TimeCodeToString(timecode as QTTimeCodeZPX) as string", "class QTTimeCodeZPX"});
    ExpectInOrder(text, {"extension of movie", "TrackCountZPX as integer", "GetTrackIndexZPX(index as integer) as QTTrackZPX",
                         "GetTrackIDZPX(id as integer) as QTTrackZPX",
                         "AddTimeCodeToMovieZPX(parameters as QTTimeCodeCreationParametersZPX) as integer",
                         "DeleteTimeCodeTracksZPX", "HasTimeCodeTrackZPX as boolean", "CurrentTimeCodeStringZPX as string",
                         "TimeCodeDisplayedZPX as boolean  [flags 0, setter]"});
    for (const char* later : {"TrackClipMask", "MediaSetGraphicsMode", "SetAudioChannelLayout", "QTChapterTrackZPX", "QTMetaDataZPX"})
        EXPECT_EQ(text.find(later), std::string::npos) << later << " comes with a later stage";
}

}  // namespace
