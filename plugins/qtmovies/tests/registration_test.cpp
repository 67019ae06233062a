// The movie extension as a host sees it through `rbhost inspect`: one
// extension of "movie", its methods in record order, setters where given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rbtest/run_command.h"

namespace {

std::string Inspect() {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string cmd = build + "/bin/rbhost inspect " + build + "/plugins/libZPXQTMoviesPlugin.so 2>&1";
    return rbtest::CommandOutput(cmd);
}

TEST(QTMoviesRegistration, MethodsInRecordOrder) {
    const std::string text = Inspect();
    const std::vector<std::string> order = {
        "SetActiveSegmentFramesZPX(StartFrame as integer, DurationFrame as integer)",
        "GetActiveSegmentFramesZPX(byref StartFrame as integer, byref DurationFrame as integer)",
        "SetActiveSegmentZPX(", "GetActiveSegmentZPX(", "IsMediaTypeInMovieZPX(mediatype as string) as boolean",
        "MovieHasTimeCodeTrackZPX", "MovieHasSoundTrackZPX", "IsQTVRmovieZPX", "IsStreamedMovieZPX",
        "IsAutoPlayMovieZPX", "LoopingZPX as integer", "UpdateZPX", "MovieWidthZPX", "MovieHeightZPX",
        "LoadStateZPX", "SaveZPX(file as folderitem, Flatten as boolean, FlattenActiveTracksOnly as boolean) as integer",
        "FlattenMovieZPX(", "TimeZPX as integer", "PosterTimeZPX",
        "NextInterestingVideoTimeZPX(byref time as integer, byref duration as integer) as boolean",
        "NextInterestingVideoTimeZPX(byref time as integer, byref duration as integer, rate as double) as boolean",
        "VolumeZPX", "PreferredVolumeZPX", "RateZPX", "PreferredRateZPX", "DrawMovieZPX(g as graphics) as integer",
        "DrawMovieIntoRectZPX(g as graphics, left as integer, top as integer, width as integer, height as integer) as integer",
        "DrawMovieGWorldZPX(GWorldHandle as integer) as integer",
        "DrawMovieGWorldIntoRectZPX(GWorldHandle as integer, left as integer, top as integer, width as integer, height as integer) as integer",
        "DurationZPX as double", "PosterPictureZPX as picture", "MoviePictureZPX(position as double) as picture",
        "DurationFramesZPX as double", "TimeScaleZPX", "MoviePictureFramesZPX(frameposition as double) as picture",
        "PlayZPX", "AddMovieSelectionZPX(sourcemovie as movie) as integer",
        "DeleteMovieSelectionZPX", "StopZPX", "GoToBeginningZPX", "GoToEndZPX", "IsMovieDoneZPX",
        "ShowMovieZPX(g as graphics) as integer",
        "ShowMovieIntoRectZPX(g as graphics, left as integer, top as integer, width as integer, height as integer) as integer",
        "ShowMovieGWorldZPX(GWorldHandle as integer) as integer",
        "ShowMovieGWorldIntoRectZPX(GWorldHandle as integer, left as integer, top as integer, width as integer, height as integer) as integer",
        "SetHighQualityZPX",
        "SetHintsSingleFieldZPX", "SetHintsDeinterlaceFieldsZPX", "SetAllowBlackliningZPX", "SetAllowInterlaceZPX",
        "SetPlayingEveryFrameZPX", "LoadIntoRamFramesZPX", "LoadIntoRamZPX", "ActiveZPX", "HasMovieChangedZPX",
        "ClearMovieChangedZPX", "SelectionLengthZPX", "SelectionStartZPX", "SelectionLengthFramesZPX",
        "SelectionStartFramesZPX"};
    ASSERT_EQ(order.size(), 61u);
    size_t at = text.find("movie");
    ASSERT_NE(at, std::string::npos) << text;
    for (const std::string& m : order) {
        const size_t next = text.find(m, at);
        ASSERT_NE(next, std::string::npos) << m << " missing or out of order in\n" << text;
        at = next + m.size();
    }
}

}  // namespace
