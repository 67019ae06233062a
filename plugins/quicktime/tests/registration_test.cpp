// The record of ZPXQuickTimePlugin through `rbhost inspect`: its picture
// movie track class with properties and methods in record order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rbtest/rbhost_command.h"

namespace {

TEST(QuickTimeRegistration, PictureMovieTrackRecord) {
    EXPECT_EQ(rbtest::InspectedRegistrations("ZPXQuickTimePlugin"),
              std::vector<std::string>{"class QTPictureMovieTrackZPX"});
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

}  // namespace
