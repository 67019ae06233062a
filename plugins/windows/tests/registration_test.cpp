// What the host sees of ZPXWinPlugin through `rbhost inspect`: the built
// classes, extension and global functions, in registration order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rbtest/run_command.h"

namespace {

std::vector<std::string> Inspect() {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string cmd = build + "/bin/rbhost inspect " + build + "/plugins/libZPXWinPlugin.so 2>&1";
    std::istringstream in(rbtest::CommandOutput(cmd));
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);  // the plug-in's path
    std::getline(in, line);  // interface and host version
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(Registration, BuiltRowsInOrder) {
    const std::vector<std::string> expected = {
        "class WindowsPowerStateZPX (flags 4, instance data 8 bytes)",
        "  event QuerySuspend(PromptUser as boolean) as boolean",
        "  event QueryStandby(PromptUser as boolean) as boolean",
        "  event QuerySuspendFailed",
        "  event QueryStandbyFailed",
        "  event Suspend",
        "  event Standby",
        "  event ResumeCritical",
        "  event ResumeSuspend",
        "  event ResumeStandby",
        "  event BatteryLow",
        "  event PowerStatusChange",
        "  event OEMEvent(eventcode as integer)",
        "  event ResumeAutomatic",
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
        "class ConsoleStateZPX (flags 4, instance data 48 bytes)",
        "  property Width as Integer  [flags 6, get standard, set standard, param 0]",
        "  property Height as Integer  [flags 6, get standard, set standard, param 4]",
        "  property CursorX as Integer  [flags 6, get standard, set standard, param 8]",
        "  property CursorY as Integer  [flags 6, get standard, set standard, param 12]",
        "  property TextColor as Integer  [flags 6, get standard, set standard, param 16]",
        "  property BackColor as Integer  [flags 6, get standard, set standard, param 20]",
        "  property WindowLeft as Integer  [flags 6, get standard, set standard, param 24]",
        "  property WindowTop as Integer  [flags 6, get standard, set standard, param 28]",
        "  property WindowWidth as Integer  [flags 6, get standard, set standard, param 32]",
        "  property WindowHeight as Integer  [flags 6, get standard, set standard, param 36]",
        "  property MaxWidth as Integer  [flags 6, get standard, set standard, param 40]",
        "  property MaxHeight as Integer  [flags 6, get standard, set standard, param 44]",
        "class WindowsConsoleZPX (flags 4, instance data 1 bytes)",
        "  property Title as String  [flags 6, get custom, set custom, param 0]",
        "  property GotConsole as Boolean  [flags 6, get standard, set none, param 0]",
        "  property Black as Integer  [flags 6, get custom, set none, param 0]",
        "  property Blue as Integer  [flags 6, get custom, set none, param 1]",
        "  property Green as Integer  [flags 6, get custom, set none, param 2]",
        "  property Red as Integer  [flags 6, get custom, set none, param 4]",
        "  property Highlight as Integer  [flags 6, get custom, set none, param 8]",
        "  property TextColor as Integer  [flags 6, get custom, set custom, param 15]",
        "  property BackColor as Integer  [flags 6, get custom, set custom, param 0]",
        "  property WaitForReturn as Boolean  [flags 6, get custom, set custom, param 0]",
        "  property EchoInput as Boolean  [flags 6, get custom, set custom, param 1]",
        "  property AutoScrollAtEOL as Boolean  [flags 6, get custom, set custom, param 2]",
        "  property ProcessInput as Boolean  [flags 6, get custom, set custom, param 3]",
        "  property ProcessOutput as Boolean  [flags 6, get custom, set custom, param 4]",
        "  property CursorSize as Integer  [flags 6, get custom, set custom, param 0]",
        "  property CursorVisible as Boolean  [flags 6, get custom, set custom, param 0]",
        "  property InputCodepage as Integer  [flags 6, get custom, set custom, param 0]",
        "  property OutputCodepage as Integer  [flags 6, get custom, set custom, param 0]",
        "  method ReadConsole(maxcount as integer) as string  [flags 4]",
        "  method WriteConsole(message as string) as boolean  [flags 4]",
        "  method State as ConsoleStateZPX  [flags 4]",
        "  method FlushConsole  [flags 4]",
        "  method Close  [flags 4]",
        "  method SetCursorPosition(x as integer,y as integer)  [flags 4]",
        "  method SetWindowPosition(absolute as boolean, left as integer,top as integer, right as integer, bottom as integer)  [flags 4]",
        "  event ConsoleOpened",
        "  event ConsoleClosed",
        "  event ControlC as Boolean",
        "  event ControlBreak as Boolean",
        "  event UserClose as Boolean",
        "  event Logoff as Boolean",
        "  event Shutdown as Boolean",
        "class WindowsTaskbarStateZPX (flags 4, instance data 32 bytes)",
        "  property Left as Integer  [flags 6, get standard, set standard, param 0]",
        "  property Top as Integer  [flags 6, get standard, set standard, param 4]",
        "  property Height as Integer  [flags 6, get standard, set standard, param 8]",
        "  property Width as Integer  [flags 6, get standard, set standard, param 12]",
        "  property AlwaysOnTop as Boolean  [flags 6, get standard, set standard, param 16]",
        "  property Bottom as Integer  [flags 6, get standard, set standard, param 20]",
        "  property AutoHide as Boolean  [flags 6, get standard, set standard, param 24]",
        "  property Right as Integer  [flags 6, get standard, set standard, param 28]",
        "class WindowsSystemTrayZPX (flags 0, instance data 48 bytes)",
        "  property Tooltip as string  [flags 2, get standard, set standard, param 0]",
        "  property ID as Integer  [flags 2, get standard, set standard, param 8]",
        "  property BalloonMode as integer  [flags 2, get standard, set standard, param 12]",
        "  property IconHandle as Integer  [flags 2, get standard, set standard, param 16]",
        "  property BalloonTimeout as integer  [flags 2, get standard, set standard, param 20]",
        "  property BalloonText as string  [flags 2, get standard, set standard, param 24]",
        "  property UsingNewEvents as Boolean  [flags 2, get standard, set none, param 32]",
        "  property BalloonTitle as string  [flags 2, get standard, set standard, param 40]",
        "  method Add as boolean  [flags 0]",
        "  method Modify as boolean  [flags 0]",
        "  method Remove as boolean  [flags 0]",
        "  method SetFocus as boolean  [flags 0]",
        "  method SetIconPicture(Icon as picture, Mask as picture) as boolean  [flags 0]",
        "  method SetIconFile(IconFile as Folderitem, IconID as integer) as boolean  [flags 0]",
        "  method InstallEvent(w as window) as boolean  [flags 0]",
        "  method RemoveEvent  [flags 0]",
        "  event MouseMove(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseLeftButtonDown(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseLeftButtonUp(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseLeftButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseRightButtonDown(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseRightButtonUp(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseRightButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseMiddleButtonDown(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseMiddleButtonUp(id as integer, MouseX as integer, MouseY as integer)",
        "  event MouseMiddleButtonDoubleClick(id as integer, MouseX as integer, MouseY as integer)",
        "  event PopupOpen(id as integer, MouseX as integer, MouseY as integer)",
        "  event Selected(id as integer, MouseX as integer, MouseY as integer)",
        "  event KeySelected(id as integer, MouseX as integer, MouseY as integer)",
        "  event BalloonShow(id as integer, MouseX as integer, MouseY as integer)",
        "  event BalloonHide(id as integer, MouseX as integer, MouseY as integer)",
        "  event BalloonTimeout(id as integer, MouseX as integer, MouseY as integer)",
        "  event BalloonUserClick(id as integer, MouseX as integer, MouseY as integer)",
        "  event ContextMenu(id as integer, MouseX as integer, MouseY as integer)",
        "  shared Available as boolean  [flags 0]",
        "extension of folderitem (host class FolderItem, flags 0)",
        "  method ShortPathZPX as string  [flags 4]",
        "  method LongPathZPX as string  [flags 4]",
        "extension of Window (host class Window, flags 0)",
        "  method SetWindowMaskZPX(p as picture, redraw as Boolean, transparentColor as color) as Boolean  [flags 0]",
        "  method SetWindowIconZPX(Type as integer, File as FolderItem, IconID as integer) as Boolean  [flags 0]",
        "  method SetWindowIconZPX(Type as integer, Icon as Picture, Mask as Picture) as Boolean  [flags 0]",
        "extension of Graphics (host class Graphics, flags 0)",
        "  method HandleZPX as integer  [flags 0]",
        "  method StretchBltZPX(nXOriginDest as integer, nYOriginDest as integer, nWidthDest as integer, nHeightDest as integer, source as graphics, nXOriginSrc as integer, nYOriginSrc as integer, nWidthSrc as integer, nHeightSrc as integer, dwRop as integer) as boolean  [flags 0]",
        "global ExitWindowsZPX(mode as integer) as boolean  [flags 4]",
        "global WindowsSystemMetricsZPX(what as integer) as integer  [flags 4]",
        "global IsWindows95ZPX as boolean  [flags 4]",
        "global IsWindowsNTZPX as boolean  [flags 4]",
        "global IsWindowsAdminUserZPX as boolean  [flags 4]",
        "global GetWindowsColorProfileZPX as folderitem  [flags 4]",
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
