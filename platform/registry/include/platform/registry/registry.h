// A read-only registry view. HKEY_LOCAL_MACHINE holds the TCP/IP service's
// adapter keys, built from the live system (interface addresses and masks,
// default gateways from the routing table, name servers from the resolver
// configuration) and rebuilt by Rescan(). Values hold the bytes Windows
// returns to an ANSI caller: REG_SZ with its zero byte, REG_MULTI_SZ with
// every string's zero byte and the list's closing one, REG_DWORD as four
// little-endian bytes. Paths use backslashes and match case-insensitively.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Opened keys are handles from platform/handles: never 0, never reused, and
// below the predefined keys.
using Key = uint32_t;
constexpr Key kLocalMachine = 0x80000002u;  // predefined, always open

// Value types, numbered as Windows numbers them.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

// Results, numbered as the Windows error codes.
enum class Status : int32_t {
    Success = 0,
    FileNotFound = 2,
    InvalidHandle = 6,
    NotEnoughMemory = 8,  // no key handle left to give
    InvalidParameter = 87,
    MoreData = 234,
    NoMoreItems = 259,
};

// Where the TCP/IP service keeps its adapters, relative to kLocalMachine.
constexpr std::string_view kServicesPath = "SYSTEM\\CurrentControlSet\\Services";
constexpr std::string_view kAdaptersPath =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters";

// Opens `path` below `parent` (an empty path opens `parent` again). A key
// keeps the view it was opened in, also across a Rescan.
Status OpenKey(Key parent, std::string_view path, Key* opened);

// Closing kLocalMachine does nothing.
Status CloseKey(Key key);

// Either pointer may be null.
Status QueryKeyInfo(Key key, uint32_t* subkeyCount, uint32_t* valueCount);

// The name of subkey `index` (0-based); NoMoreItems past the last.
Status EnumSubkey(Key key, uint32_t index, std::string* name);

// Reads a value the way Windows does: with `data` null, *size becomes the
// value's length; when *size is smaller than the value, MoreData and *size
// becomes the length needed (nothing copied); otherwise the bytes are copied
// and *size is their count. `type` may be null.
Status QueryValue(Key key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size);

struct Value {
    uint32_t type = kRegNone;
    std::vector<uint8_t> bytes;
};

// The whole value, or nothing when the key or value does not exist.
std::optional<Value> ReadValue(Key key, std::string_view name);

// Rebuilds the view from the live system. Keys opened before keep theirs.
void Rescan();

}  // namespace platform::registry
