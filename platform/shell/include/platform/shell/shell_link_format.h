// The Shell Link binary format (.lnk), read and written without a host:
// header, target ID list (kept as bytes, read for its path), link info
// (volume, local path, network share), string data and extra data blocks
// (kept as bytes, so a loaded link saved again loses nothing). Strings are
// UTF-8 here; links are written in the Unicode form.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Link flags.
constexpr uint32_t kHasLinkTargetIDList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;
// The flags a writer decides from the fields; every other flag is kept.
constexpr uint32_t kFieldFlags = 0xFF;

struct ShellLinkData {
    uint32_t otherFlags = 0;  // flags beyond kFieldFlags, as read
    uint32_t fileAttributes = 0;
    uint64_t creationTime = 0, accessTime = 0, writeTime = 0;  // FILETIME
    uint32_t fileSize = 0;
    int32_t iconIndex = 0;
    uint32_t showCommand = 1;
    uint16_t hotKey = 0;

    std::string idList;  // the ItemIDs with their terminator, as read; written back when set
    // The target as a Windows path ("C:\dir\file" or "\\server\share\file"),
    // from the link info, else from the ID list.
    std::string target;
    uint32_t driveType = 0;
    uint32_t driveSerial = 0;
    std::string volumeLabel;

    std::optional<std::string> description, relativePath, workingDir, arguments, iconLocation;
    std::vector<std::string> extraBlocks;  // each whole: size, signature, data
};

// nullopt for anything that is not a whole, consistent link.
std::optional<ShellLinkData> ReadShellLink(std::string_view bytes);

// The link's bytes; the target goes into the link info (a local path with
// its volume), strings in UTF-16LE. An empty string is left out with its
// flag, as the shell does, and reads back as none.
std::string WriteShellLink(const ShellLinkData& link);

// "C:\a\b" ↔ "/a/b": drive C is the root file system. nullopt for other
// drives and for UNC paths.
std::optional<std::string> PosixFromWindowsPath(std::string_view windowsPath);
std::string WindowsFromPosixPath(std::string_view posixPath);

}  // namespace platform::shell
