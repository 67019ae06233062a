// The record of ZPXQuickTimePlugin through `rbhost inspect`: its picture
// movie track class with properties and methods in record order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbtest/rbhost_command.h"

namespace {

TEST(QuickTimeRegistration, PictureMovieTrackRecord) {
    EXPECT_EQ(rbtest::InspectedRegistrations("ZPXQuickTimePlugin"),
              (std::vector<std::string>{
                  "class QTPictureMovieTrackZPX", "class QTStatusFilterZPX", "class MoviePlayerActionFilterZPX",
                  "class QTComponentInformationZPX",
                  "global LastQuickTimeErrorZPX as integer", "global QuickTimeGetUsersConnectionSpeedZPX as integer",
                  "global QuickTimeSetUsersConnectionSpeedZPX(newspeed as integer) as boolean", "global QuickTimePollZPX",
                  "global OpenMovieFromMemoryBlockZPX(mem as memoryblock, offset as integer, size as integer, name as "
                  "string, mime as string) as movie",
                  "global OpenMovieFromStringZPX(data as string, name as string, mime as string) as movie",
                  "global OpenMovieHandleZPX(moviehandle as integer) as Movie",
                  "global OpenEditableMovieHandleZPX(moviehandle as integer) as EditableMovie",
                  "global GestaltZPX(code as string, byref result as integer) as Boolean",
                  "global OpenMovieURLZPX(url as string, flags as integer) as movie",
                  "global QTRegisterAccessKeyZPX(accessKeyType as string, flags as integer, accessKey as string) as "
                  "integer",
                  "global QTUnregisterAccessKeyZPX(accessKeyType as string, flags as integer, accessKey as string) as "
                  "integer"}));
    const std::string text = rbtest::RunRbhost("inspect ZPXQuickTimePlugin").out;
    size_t at = 0;
    for (const char* row :
         {"class QTPictureMovieTrackZPX", "Quality as Integer", "Depth as Integer", "TimeScale as Integer",
          "CompressionCodec as String", "Movie as Movie", "Lasterror as Integer", "Width as Integer",
          "Height as Integer", "FrameDuration as Double", "TrackHandle as Integer", "MediaHandle as Integer",
          "CreateTrack(TargetMovie as movie, width as integer, height as integer) as boolean", "AddPicture(p as picture)",
          "CloseTrack", "RequestSettingsDialog(pic as picture=nil) as boolean", "Close"}) {
        const size_t next = text.find(row, at);
        ASSERT_NE(next, std::string::npos) << row << " missing or out of order in\n" << text;
        at = next + std::string(row).size();
    }
}

// The classes, the extensions between them and the globals, each with its
// rows in record order.
TEST(QuickTimeRegistration, ClassesAndExtensionsInOrder) {
    const std::string text = rbtest::RunRbhost("inspect ZPXQuickTimePlugin").out;
    size_t at = 0;
    for (const char* row :
         {"class QTPictureMovieTrackZPX", "class QTStatusFilterZPX", "Player as MoviePlayer",
          "Attach(mplayer as movieplayer) as integer", "Close", "event Action(message as string, flags as integer) as boolean",
          "class MoviePlayerActionFilterZPX", "Player as MoviePlayer", "Attach(mplayer as movieplayer) as integer", "Close",
          "event Action(action as integer, parameter as memoryblock) as boolean",
          "class QTComponentInformationZPX", "Name as String", "Info as String", "Type as String", "SubType as String",
          "Manufacturer as String", "ID as Integer", "NextComponent as boolean",
          "NextComponentOfType(type as string) as boolean", "CountComponents as integer",
          "CountComponentsOfType(type as string) as integer", "GetComponentVersion as integer", "Close",
          "extension of movie", "MoviePollZPX", "MovieVisualHueZPX as single  [flags 0, setter]",
          "MovieVisualSaturationZPX as single  [flags 0, setter]", "MovieVisualBrightnessZPX as single  [flags 0, setter]",
          "MovieVisualContrastZPX as single  [flags 0, setter]", "extension of Movieplayer", "StepZPX(value as integer)",
          "SelectAllZPX", "SelectNoneZPX", "RedrawZPX", "ControlbarHeightZPX as integer",
          "PasteZPX(source as movie) as integer", "MovieChangedZPX(themovie as movie) as integer",
          "MovieChangedZPX as integer", "CutZPX as movie", "CopyZPX as movie", "ClearZPX as integer",
          "UndoZPX as integer", "EditableZPX as boolean  [flags 0, setter]", "VolumeZPX as integer  [flags 0, setter]",
          "ShowStatusMessage(message as string) as integer", "PlaySelectionZPX as boolean  [flags 0, setter]",
          "PlayEveryFrameZPX as boolean  [flags 0, setter]", "KeysEnabledZPX as boolean  [flags 0, setter]",
          "extension of folderitem", "IsMovieFileZPX as boolean",
          "IsPictureFileZPX as boolean", "MakeThumbnailPictureZPX as picture", "OpenAsMovieZPX as movie",
          "OpenAsEditableMovieZPX as movie", "OpenAsMovieWithFlagsZPX(flags as integer) as movie",
          "OpenAsEditableMovieWithFlagsZPX(flags as integer) as movie",
          "OpenAsMovieWithPropertiesZPX(RateChangesPreservePitch as boolean=false, Async as boolean=false, quality as "
          "integer=-1) as movie",
          "extension of picture", "MakeThumbnailPictureZPX as picture", "global LastQuickTimeErrorZPX"}) {
        const size_t next = text.find(row, at);
        ASSERT_NE(next, std::string::npos) << row << " missing or out of order in\n" << text;
        at = next + std::string(row).size();
    }
}

// Hosts before 6.0 get the declaration without default values.
TEST(QuickTimeRegistration, DefaultValuesOnlyFromHost6) {
    for (const auto& [version, declaration] : std::vector<std::pair<std::string, std::string>>{
             {"5.8", "OpenAsMovieWithPropertiesZPX(RateChangesPreservePitch as boolean, Async as boolean, quality as "
                     "integer) as movie  ["},
             {"6.0", "OpenAsMovieWithPropertiesZPX(RateChangesPreservePitch as boolean=false, Async as boolean=false, "
                     "quality as integer=-1) as movie  ["}}) {
        const std::string text = rbtest::RunRbhost("inspect --host-version " + version + " ZPXQuickTimePlugin").out;
        EXPECT_NE(text.find(declaration), std::string::npos) << version << "\n" << text;
    }
}

}  // namespace
