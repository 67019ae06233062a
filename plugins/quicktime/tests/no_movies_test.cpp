// A host without the movie toolbox (REALenterMovies answers 0): component
// information and opening from memory do nothing; with it they work.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "rbtest/rbhost_command.h"

namespace {

TEST(QuickTimeWithoutToolbox, ComponentsAndMemoryDoNothing) {
    const std::string program = ::testing::TempDir() + "/quicktime_no_movies.rbs";
    std::ofstream(program) << "#plugin \"ZPXQuickTimePlugin\"\n"
                              "Dim c As New QTComponentInformationZPX\n"
                              "Print Str(c.CountComponents) + \" \" + Str(c.CountComponentsOfType(\"imdc\"))\n"
                              "If c.NextComponentOfType(\"imdc\") Then Print \"walks \" + c.Type + \" \" + Str(c.GetComponentVersion) Else Print \"no walk \" + Str(c.ID)\n"
                              "Dim m As Movie = OpenMovieFromStringZPX(\"not a movie\", \"\", \"\")\n"
                              "If m = Nil Then Print \"nil\"\n";
    const rbtest::CommandResult without = rbtest::RunRbhost("run --no-movies '" + program + "'");
    EXPECT_EQ(without.status, 0) << without.out;
    EXPECT_EQ(without.out, "0 0\nno walk 0\nnil\n");
    const rbtest::CommandResult with = rbtest::RunRbhost("run '" + program + "'");
    EXPECT_EQ(with.status, 0) << with.out;
    EXPECT_NE(with.out.rfind("0 0\n", 0), 0u) << with.out;
    EXPECT_NE(with.out.find("walks imdc 65536\n"), std::string::npos) << with.out;
}

}  // namespace
