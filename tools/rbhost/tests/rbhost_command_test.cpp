// The rbhost command's help, listing and messages, run as a user runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "json.h"
#include "rbhost/near_names.h"
#include "rbtest/build_paths.h"
#include "rbtest/rbhost_command.h"

namespace {

struct Case {
    std::string args;   // shell words after rbhost
    int status;
    std::string shows;  // a part of what it prints (standard output and error)
    std::string input;  // its standard input, when not empty
};

TEST(RbhostCommand, HelpVersionListAndMessages) {
    const std::string plugins = rbtest::PluginDir();
    const Case cases[] = {
        {"--version", 0, "rbhost 0.9.0\nplug-ins: "},
        {"help", 0, "rbhost list [--plugins DIR]"},
        {"--help", 0, "rbhost help [COMMAND]"},
        {"help run", 0, "--movie-clock manual|monotonic"},
        {"run --help", 0, "- reads it from standard input"},
        {"call --help", 0, "as \\xNN"},
        {"help cal", 2, "rbhost help: no command cal (did you mean call?)"},
        {"inspekt ZPXStringPlugin", 2, "rbhost: unknown command inspekt (did you mean inspect?)"},
        {"", 2, "usage: rbhost COMMAND"},
        {"list --plugins " + plugins, 0, "  ZPXStringPlugin       0 classes, 0 methods, 0 properties, 36 global methods\n"},
        {"list --plugins " + plugins, 0, "  PellumAES             2 classes, 13 methods, 0 properties, 1 global method\n"},
        {"list --plugins /nonexistent", 2, "cannot read the plug-in folder /nonexistent"},
        {"inspect ZPXStringPlugn", 2, "unknown plug-in ZPXStringPlugn: did you mean ZPXStringPlugin? (plug-ins in "},
        {"call ZPXStringPlugin EncodingToHTML '\"x\"'", 2,
         "unknown method EncodingToHTML in ZPXStringPlugin (did you mean EncodingToHTMLZPX?)"},
        {"call ZPXStringPlugin StringXORZPX 1", 2,
         "no overload of StringXORZPX takes (Integer); declared:\n  StringXORZPX(a as string,b as string) as string"},
        {"call ZPXStringPlugin DecodingFromHexZPX '\"00097f80c3a9c280e282ac225c\"'", 0,
         "  text: \"\\x00\\t\\x7f\\x80\xc3\xa9\\xc2\\x80\xe2\x82\xac\\\"\\\\\"\n"},
        {"run -", 0, "from stdin\n", "Print \"from \" + \"stdin\"\n"},
        {"run - a b", 0, "b1\n", "Print Args(1) + Str(Args.Ubound)\n"},
        {"run -", 2, "-:1:18: error: unknown superclass 'MPImageFilter': add #plugin \"MPImageFilter\", which registers it",
         "Class F Inherits MPImageFilter\nEnd Class\n"},
        {"run -", 2, "unknown type 'LargeBinaryStreamZPX': add #plugin \"ZPXLargeStreamPlugin\", which registers it",
         "Dim s As LargeBinaryStreamZPX\n"},
        {"run -", 2, "class Movie has no property, method or constant 'TrackCountZP': did you mean TrackCountZPX?",
         "#plugin \"ZPXQTMoviePlugin\"\nDim m As Movie\nPrint Str(m.TrackCountZP)\n"},
        {"run -", 2, "no overload of GetHash32ZPX takes (Picture); declared:\n  GetHash32ZPX(s as string) as integer",
         "#plugin \"ZPXMainPlugin\"\nDim p As New Picture(2, 2)\nPrint Str(GetHash32ZPX(p))\n"},
        {"run -", 2, "-:1:7: error: unknown method 'EncodingToHTMLZPX': add #plugin \"ZPXStringPlugin\", which registers it",
         "Print EncodingToHTMLZPX(\"<\")\n"},
        {"run -", 2, "-:2:11: error: unknown name 'cuont': did you mean count?\n", "Dim count As Integer\nPrint Str(cuont)\n"},
        {"run -", 2, "-:4:11: error: unknown method 'Twise': did you mean Twice?\n",
         "Function Twice(x As Integer) As Integer\n  Return 2 * x\nEnd Function\nPrint Str(Twise(2))\n"},
        {"repl", 0, "3\nAda Lovelace\n", "1 + 2\nDim name As String = \"Ada\"\nname + \" Lovelace\"\n"},
        {"repl", 0, "&lt;b&gt;\n", "#plugin \"ZPXStringPlugin\"\nEncodingToHTMLZPX(\"<b>\")\n"},
        {"repl", 0, "1 squared is 1\n2 squared is 4\n49\n",
         "Function Sq(x As Integer) As Integer\n  Return x * x\nEnd Function\nFor i As Integer = 1 To 2\n"
         "  Print Str(i) + \" squared is \" + Str(Sq(i))\nNext\nSq(7)\n"},
        {"repl", 0, "Object of class Counter\n2\n",
         "Class Counter\n  Dim n As Integer\n  Sub Bump()\n    n = n + 1\n  End Sub\nEnd Class\n"
         "Dim c As New Counter\nc\nc.Bump\nc.Bump\nc.n\n"},
        {"repl", 0, "3\n", "Dim xs() As Integer = Array(3, 1, 2)\nxs.Ubound + 1\n"},
        {"repl a b", 4, "b\n", "Args(1)\nQuit 4\nPrint \"not reached\"\n"},
        {"repl", 2, "repl:1:1: error: unknown method 'nosuch'", "nosuch + 1\n"},
        {"repl", 2, "repl: error: the input ended inside a block", "If True Then\n"},
    };
    const std::string input = ::testing::TempDir() + "rbhost_command_input.rbs";
    for (const Case& c : cases) {
        std::string args = c.args;
        if (!c.input.empty()) {
            std::ofstream(input, std::ios::binary) << c.input;
            args += " < " + input;
        }
        const rbtest::CommandResult r = rbtest::RunRbhost(args, true);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(RbhostCommand, ListsEveryDeliverable) {
    const rbtest::CommandResult r = rbtest::RunRbhost("list --plugins " + rbtest::PluginDir());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"MPImageFilter", "PellumAES", "PellumFilters", "PellumRotation", "ZPXLargeStreamPlugin",
                             "ZPXMainPlugin", "ZPXQTMoviePlugin", "ZPXQTMoviesPlugin", "ZPXStringPlugin",
                             "ZPXTidewirePlugin", "ZPXWinPlugin"})
        EXPECT_NE(r.out.find("\n  " + std::string(name) + " "), std::string::npos) << name << "\n" << r.out;
    EXPECT_EQ(r.out.find("cannot be loaded"), std::string::npos) << r.out;
}

TEST(RbhostCommand, LiteralTextEscapesWhatIsNotPrintable) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "\"abc\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"\r\n\t\x1b\x7f", "\"\\x0d\\n\\t\\x1b\\x7f\""},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},  // é € 😀
        {"\xc2\x85", "\"\\xc2\\x85\""},                     // a C1 control
        {"\xc3", "\"\\xc3\""},                               // cut short
        {"\xc0\xaf", "\"\\xc0\\xaf\""},                      // overlong
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},             // a surrogate
        {"\xff\xfe", "\"\\xff\\xfe\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(rbtool::LiteralText(in), out) << rbtool::Hex(in);
}

TEST(RbhostCommand, NearNames) {
    const std::vector<std::string> names = {"TrackCountZPX", "TrackEnabled", "Width", "TrackID"};
    EXPECT_EQ(rbhost::NearNames("trackcountzp", names), std::vector<std::string>{"TrackCountZPX"});
    EXPECT_EQ(rbhost::NearNames("TrackEnalbed", names), std::vector<std::string>{"TrackEnabled"});
    EXPECT_EQ(rbhost::NearNames("Wdith", names), std::vector<std::string>{"Width"});
    EXPECT_TRUE(rbhost::NearNames("Height", names).empty());
    EXPECT_EQ(rbhost::NearNames("Count", names), std::vector<std::string>{"TrackCountZPX"});  // holds it whole
    EXPECT_EQ(rbhost::NearNames("twise", {"Twice", "BitwiseXOR"}), std::vector<std::string>{"Twice"});
    EXPECT_EQ(rbhost::JoinOr({"A", "B", "C"}), "A, B or C");
}

}  // namespace
