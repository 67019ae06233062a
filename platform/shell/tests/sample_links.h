// Links for the shell tests, built as the format's documentation lays them
// out: a header, an ID list, and a link with every field we write.
#pragma once
#include <cstdint>
#include <string>

#include "platform/shell/shell_link_format.h"

namespace shelltest {

inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A header as the documentation lays it out.
inline std::string Header(uint32_t flags, uint32_t show = 1) {
    std::string h;
    Put32(h, 0x4C);
    h += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    Put32(h, flags);
    Put32(h, 0x20);          // archive
    h.append(24, '\x01');    // three FILETIMEs
    Put32(h, 1234);          // file size
    Put32(h, 0);             // icon index
    Put32(h, show);
    Put16(h, 0);
    h.append(10, '\0');
    return h;
}

inline platform::shell::ShellLinkData FullLink() {
    platform::shell::ShellLinkData l;
    l.fileAttributes = 0x20;
    l.creationTime = 133000000000000000ull;
    l.accessTime = 133000000000000001ull;
    l.writeTime = 133000000000000002ull;
    l.fileSize = 4096;
    l.iconIndex = 3;
    l.showCommand = 7;
    l.hotKey = 0x0241;
    l.target = "C:\\tmp\\Grüße\\a.txt";
    l.driveType = 3;
    l.driveSerial = 0x13FF47C9;
    l.volumeLabel = "root";
    l.description = "a description — with UTF-8";
    l.relativePath = ".\\a.txt";
    l.workingDir = "C:\\tmp";
    l.arguments = "--flag \"quoted arg\"";
    l.iconLocation = "C:\\icons\\app.ico";
    return l;
}

// An ID list as the documentation lays it out: root (My Computer), volume
// "C:\\", file entries "test" and "a.txt", the second with a version-3
// extension block holding its long name "a long name.txt".
inline std::string SampleIdList() {
    std::string list;
    std::string root = std::string("\x1F\x50", 2) + std::string(16, '\x11');
    Put16(list, static_cast<uint32_t>(root.size() + 2));
    list += root;
    std::string volume = std::string("\x2F") + "C:\\" + std::string(19, '\0');
    Put16(list, static_cast<uint32_t>(volume.size() + 2));
    list += volume;
    auto entry = [&](const std::string& shortName, const std::string& longName) {
        std::string e = "\x31";
        e += '\0';
        e.append(4, '\0');  // size
        e.append(4, '\0');  // date and time
        Put16(e, 0x10);     // attributes
        e += shortName + '\0';
        if ((e.size() + 2) % 2) e += '\0';
        if (!longName.empty()) {
            std::string ext;
            Put16(ext, 0);   // size, patched below
            Put16(ext, 3);   // version
            Put32(ext, 0xBEEF0004);
            ext.append(8, '\0');  // creation and access
            Put16(ext, 0);        // identifier
            Put16(ext, 0);        // long string size
            for (char c : longName) Put16(ext, static_cast<unsigned char>(c));
            Put16(ext, 0);
            Put16(ext, 0);  // first extension block offset
            ext[0] = static_cast<char>(ext.size());
            e += ext;
        }
        Put16(list, static_cast<uint32_t>(e.size() + 2));
        list += e;
    };
    entry("test", "");
    entry("ALONGN~1.TXT", "a long name.txt");
    Put16(list, 0);
    return list;
}

}  // namespace shelltest
