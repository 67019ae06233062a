// Shell links: any bytes read as a link or as nothing, without reading past
// them; what a read gives, the writer turns into a link that reads back with
// the same fields (text made valid UTF-8), and writing that again changes
// nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "../../platform/shell/src/utf16.h"
#include "fuzz_check.h"
#include "platform/shell/shell_link_format.h"

namespace sh = platform::shell;

namespace {

std::string Valid(const std::string& text) { return sh::detail::Utf8FromUtf16(sh::detail::Utf16FromUtf8(text)); }

// An empty string is written as no string at all, as the shell does.
std::optional<std::string> Valid(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return Valid(*text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto first = sh::ReadShellLink(bytes);
    if (!first) return 0;
    const std::string written = sh::WriteShellLink(*first);
    const auto second = sh::ReadShellLink(written);
    Require(second.has_value(), "what we write reads back");
    Require(second->target == Valid(first->target), "target");
    Require(second->idList == first->idList, "ID list");
    Require(second->extraBlocks == first->extraBlocks, "extra blocks");
    Require(second->otherFlags == (first->otherFlags & ~0x100u), "other flags");
    Require(second->fileAttributes == first->fileAttributes && second->fileSize == first->fileSize, "file fields");
    Require(second->creationTime == first->creationTime && second->accessTime == first->accessTime &&
                second->writeTime == first->writeTime,
            "times");
    Require(second->iconIndex == first->iconIndex && second->showCommand == first->showCommand &&
                second->hotKey == first->hotKey,
            "icon index, show command, hot key");
    if (!first->target.empty()) {
        Require(second->volumeLabel == first->volumeLabel, "volume label");
        Require(second->driveSerial == first->driveSerial && second->driveType == first->driveType, "drive");
    }
    Require(second->description == Valid(first->description) && second->relativePath == Valid(first->relativePath) &&
                second->workingDir == Valid(first->workingDir) && second->arguments == Valid(first->arguments) &&
                second->iconLocation == Valid(first->iconLocation),
            "strings");
    const std::string again = sh::WriteShellLink(*second);
    const auto third = sh::ReadShellLink(again);
    Require(third.has_value() && sh::WriteShellLink(*third) == again, "writing a read link is a fixed point");
    return 0;
}
