// What the host sees of ZPXWinPlugin through `rbhost inspect`: the built
// classes, extension and global functions, in registration order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Inspect() {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string cmd = build + "/bin/rbhost inspect " + build + "/plugins/libZPXWinPlugin.so 2>&1";
    std::string text;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        pclose(p);
    }
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);  // the plug-in's path
    std::getline(in, line);  // interface and host version
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(Registration, BuiltRowsInOrder) {
    const std::vector<std::string> expected = {
        "class WindowsMutexZPX (flags 4, instance data 24 bytes)",
        "  property Handle as Integer  [flags 6, get standard, set standard, param 0]",
        "  property Release as Boolean  [flags 6, get standard, set standard, param 4]",
        "  property Name as String  [flags 6, get standard, set none, param 8]",
        "  property Lasterror as Integer  [flags 6, get standard, set standard, param 16]",
        "  method Create(name as string)  [flags 4]",
        "  method Open(name as string)  [flags 4]",
        "  method Close  [flags 4]",
        "class WindowsVolumeInformationZPX (flags 0, instance data 72 bytes)",
        "  property Valid as Boolean  [flags 0, get standard, set none, param 0]",
        "  property CaseIsPreserved as Boolean  [flags 0, get standard, set none, param 1]",
        "  property Path as String  [flags 0, get standard, set none, param 8]",
        "  property CaseSensitive as Boolean  [flags 0, get standard, set none, param 16]",
        "  property Name as String  [flags 0, get standard, set none, param 24]",
        "  property SupportsUnicodeFilenames as Boolean  [flags 0, get standard, set none, param 32]",
        "  property Serial as Integer  [flags 0, get standard, set none, param 36]",
        "  property SupportsFileCompression as Boolean  [flags 0, get standard, set none, param 40]",
        "  property MaxNameLength as Integer  [flags 0, get standard, set none, param 44]",
        "  property IsCompressedVolume as Boolean  [flags 0, get standard, set none, param 48]",
        "  property FileSystemName as String  [flags 0, get standard, set none, param 56]",
        "  property SupportsFileEncryption as Boolean  [flags 0, get standard, set none, param 64]",
        "  method Constructor  [flags 0]",
        "  method Constructor(path as string)  [flags 0]",
        "class WindowsAudioMixerZPX (flags 0, instance data 8 bytes)",
        "  property Lasterror as Integer  [flags 0, get standard, set standard, param 0]",
        "  property DeviceIndex as Integer  [flags 0, get standard, set standard, param 4]",
        "MIXER LINES",
        "  method DeviceCount as integer  [flags 0]",
        "  method DeviceName(index as integer) as string  [flags 0]",
        "class WindowsShortCutZPX (flags 4, instance data 72 bytes)",
        "  property Target as String  [flags 6, get standard, set standard, param 0]",
        "  property Arguments as String  [flags 6, get standard, set standard, param 8]",
        "  property Location as String  [flags 6, get standard, set standard, param 16]",
        "  property WorkingDirectory as String  [flags 6, get standard, set standard, param 24]",
        "  property Command as Integer  [flags 6, get standard, set standard, param 32]",
        "  property Icon as String  [flags 6, get standard, set standard, param 40]",
        "  property IconID as Integer  [flags 6, get standard, set standard, param 48]",
        "  property ParentWindow as Window  [flags 2, get standard, set standard, param 56]",
        "  property Description as String  [flags 6, get standard, set standard, param 64]",
        "  method CreateShortCut as boolean  [flags 4]",
        "  method AddShortCutIcon as boolean  [flags 4]",
        "  method ResolveShortCut(DisableGUI as boolean=false, DisableSearch as boolean=false) as boolean  [flags 4]",
        "class WindowsInternetShortcutZPX (flags 0, instance data 48 bytes)",
        "  property Location as String  [flags 0, get standard, set standard, param 0]",
        "  property URL as String  [flags 0, get standard, set standard, param 8]",
        "  property WorkingDirectory as String  [flags 0, get standard, set standard, param 16]",
        "  property Command as Integer  [flags 0, get standard, set standard, param 24]",
        "  property Icon as String  [flags 0, get standard, set standard, param 32]",
        "  property IconID as Integer  [flags 0, get standard, set standard, param 40]",
        "  method CreateInternetShortCut as boolean  [flags 0]",
        "  method AddInternetShortCutIcon as boolean  [flags 0]",
        "  method Close  [flags 0]",
        "extension of folderitem (host class FolderItem, flags 0)",
        "  method ShortPathZPX as string  [flags 4]",
        "  method LongPathZPX as string  [flags 4]",
        "global IsWindows95ZPX as boolean  [flags 4]",
        "global IsWindowsNTZPX as boolean  [flags 4]",
        "global IsWindowsAdminUserZPX as boolean  [flags 4]",
    };
    // Each mixer line: its volume, then its mute switch, both with setters.
    const char* lines[] = {"DestinationDigital", "DestinationLine", "DestinationMonitor", "DestinationSpeakers",
                           "DestinationHeadPhones", "DestinationTelephone", "DestinationVoiceIn", "DestinationWaveIn",
                           "SourceDigital", "SourceLine", "SourceMicrophone", "SourceSynthesizer", "SourceCompactDisc",
                           "SourceTelephone", "SourcePCSpeaker", "SourceWaveOut", "SourceAuxiliary", "SourceAnalog"};
    std::vector<std::string> all;
    for (const auto& row : expected) {
        if (row != "MIXER LINES") {
            all.push_back(row);
            continue;
        }
        for (const char* line : lines) {
            all.push_back(std::string("  method ") + line + "Volume as double  [flags 0, setter]");
            all.push_back(std::string("  method ") + line + "Mute as boolean  [flags 0, setter]");
        }
    }
    EXPECT_EQ(Inspect(), all);
}

}  // namespace
