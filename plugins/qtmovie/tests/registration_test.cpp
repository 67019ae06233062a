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
    const std::vector<std::string> expected = {"class QTChapterDataZPX",
                                               "class QTTimeCodeCreationParametersZPX",
                                               "class QTSampleDescriptionZPX",
                                               "class QTVideoSampleDescriptionZPX" + sub,
                                               "class QTSoundSampleDescriptionZPX" + sub,
                                               "class QTSpriteSampleDescriptionZPX" + sub,
                                               "class QTMusicSampleDescriptionZPX" + sub,
                                               "class QTThreeDeeSampleDescriptionZPX" + sub,
                                               "class QTFlashSampleDescriptionZPX" + sub,
                                               "class QTTextSampleDescriptionZPX" + sub,
                                               "class QTTrackZPX",
                                               "class QTChapterTrackZPX inherits QTTrackZPX",
                                               "class QTTimeCodeZPX",
                                               "class QTMetaDataZPX",
                                               "class QTMetaDataItemZPX"};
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
                         "SetTrackMatrix(x as integer, y as integer, w as integer, h as integer)",
                         "TrackClipMask as picture  [flags 0, setter]",
                         "SetAudioChannelLayout(labels() as integer)", "SoundBalance", "SoundBass", "SoundTreble", "SoundOutputComponentHandle",
                         "SoundGetEffectiveVolume", "SoundGetEffectiveBalance", "SoundLevelMeteringEnabled",
                         "SoundLevelMeterInfo(", "SoundSetEqualizerBands(", "SoundSetDefaultEqualizerBands",
                         "SoundGetEqualizerBandLevels(",
                         "MediaSetGraphicsMode(Mode as integer, TheColor as color)",
                         "MediaGetGraphicsMode(byref Mode as integer, byref TheColor as color)",
                         "GenerateTrackApertureModeDimensions as integer", "RemoveTrackApertureModeDimensions as integer",
                         "SetTrackApertureModeDimensionsUsingSampleDescription as integer", "MediaSampleDescriptionCount",
                         "MediaSampleDescription(index as integer) as QTSampleDescriptionZPX",
                         "MediaVideoSampleDescription(", "MediaSoundSampleDescription(", "MediaTextSampleDescription(",
                         "MediaThreeDeeSampleDescription(", "MediaFlashSampleDescription(",
                         "MediaSpriteSampleDescription(", "MediaMusicSampleDescription(",
                         "SetTextTrackAsChapterTrack(type as string, isChapterTrack as boolean)",
                         "HasChapterTrack as boolean", "IsChapterTrack as boolean",
                         "ChapterTrack as QTChapterTrackZPX",
                         "TimeCodeAtTime(MediaTime as integer) as QTTimeCodeZPX", "CurrentTimeCode as QTTimeCodeZPX",
                         "FrameNumberToTimeCode(timecode as QTTimeCodeZPX)",
                         "TimeCodeToFrameNumber(timecode as QTTimeCodeZPX)",
                         "TimeCodeToString(timecode as QTTimeCodeZPX) as string", "MetaData as QTMetaDataZPX",
                         "class QTChapterTrackZPX", "GetFirstChapterTime as integer",
                         "GetNextChapterTime(time as integer) as integer", "ChapterCount as integer",
                         "GetChapterTime(index as integer) as integer", "ChapterText(time as integer) as string",
                         "class QTTimeCodeZPX"});
    ExpectInOrder(text, {"class QTChapterDataZPX (flags 4", "Text as String  [flags 6", "bold as Boolean  [flags 6",
                         "FrameDuration as Integer  [flags 6", "italic", "FontNumber", "underline", "FontSize",
                         "outline", "TextColor as Color", "shadow", "BackColor as Color", "condense",
                         "TextJustification", "extend", "DisplayFlags", "HasBackColor", "ScrollDelay",
                         "HasTextColor", "HighLightStart", "HasHighLightColor", "HighLightColor as Color",
                         "HighLightEnd", "FontName as String  [flags 6, get custom, set custom",
                         "const dfDontDisplay = 1", "const dfTextColorHilite = 65536", "const teCenter = 1",
                         "const teDefault = 0", "const teRight = -1", "const teLeft = -2",
                         "class QTTimeCodeCreationParametersZPX"});
    ExpectInOrder(text, {"class QTMetaDataZPX", "Lasterror as Integer", "Handle as Integer", "CountItems as integer",
                         "CountItemsWithKey(StorageFormat as string, KeyFormat as string, Key as string) as integer",
                         "FirstItem as QTMetaDataItemZPX", "NextItem as QTMetaDataItemZPX",
                         "AddItem(StorageFormat as string, KeyFormat as string, Key as string, Value as String, DataType as integer) as QTMetaDataItemZPX",
                         "RemoveItem(item as QTMetaDataItemZPX)",
                         "RemoveItemsWithKey(StorageFormat as string, KeyFormat as string, Key as string)",
                         "SetPropertyString(what as string, data as string)",
                         "SetPropertyMemory(what as string, data as memoryblock, offset as integer, size as integer)",
                         "GetPropertyString(what as string) as string", "GetPropertyMemory(what as string) as memoryblock",
                         "Close", "class QTMetaDataItemZPX", "Lasterror as Integer", "Close",
                         "SetString(data as string, datatype as integer)",
                         "SetMemory(data as memoryblock, offset as integer, size as integer, datatype as integer)",
                         "GetString as string", "GetMemory as memoryblock", "SetPropertyString(", "SetPropertyMemory(",
                         "GetPropertyString(", "GetPropertyMemory(", "extension of movie"});
    ExpectInOrder(text, {"extension of movie", "TrackCountZPX as integer", "GetTrackIndexZPX(index as integer) as QTTrackZPX",
                         "GetTrackIDZPX(id as integer) as QTTrackZPX",
                         "RateChangesPreservePitchZPX as Boolean  [flags 0, setter]",
                         "PitchZPX as double  [flags 0, setter]",
                         "GenerateMovieApertureModeDimensionsZPX as integer",
                         "RemoveMovieApertureModeDimensionsZPX as integer",
                         "SetMovieApertureModeZPX(theApertureMode as string) as integer",
                         "AddTextTrackZPX(chapters() as QTChapterDataZPX, type as string, isChapterTrack as boolean) as QTChapterTrackZPX",
                         "RemoveTextTrackZPX(index as integer) as integer", "ChapterTrackZPX as QTChapterTrackZPX",
                         "HasQTChapterTrackZPX as Boolean",
                         "AddTimeCodeToMovieZPX(parameters as QTTimeCodeCreationParametersZPX) as integer",
                         "DeleteTimeCodeTracksZPX", "HasTimeCodeTrackZPX as boolean", "CurrentTimeCodeStringZPX as string",
                         "TimeCodeDisplayedZPX as boolean  [flags 0, setter]", "MetaDataZPX as QTMetaDataZPX"});
}

}  // namespace
