// NetworkInterfaceZPX: the scan of the adapter keys and the class tables.
#include "glue/NetworkInterface.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"
#include "platform/net/sockets.h"
#include "platform/registry/registry.h"

namespace tidewire {
namespace {

namespace reg = platform::registry;
namespace net = platform::net;

constexpr uint32_t kValueArea = 127;     // longer values count as missing
constexpr uint32_t kIpConfigArea = 4096;
constexpr size_t kMaxSubkeyName = 127;

enum Field : intptr_t { kIPAddress, kNetmask, kBroadcast, kGateway, kPrimaryDNS, kSecondaryDNS, kFieldCount };

struct InterfaceData {
    HostString fields[kFieldCount];
};

extern ClassDefinition gInterfaceClass;

InterfaceData* Data(HostObject o) { return bridge::InstanceData<InterfaceData>(gInterfaceClass, o); }

// The interfaces of the last scan, each held once; lives for the process.
std::vector<HostObject>& InterfaceList() {
    static auto& list = *new std::vector<HostObject>();
    return list;
}

bool gInterfacesScanned = false;

// A value read into an area of kValueArea bytes: nothing when it is missing
// or does not fit.
struct ReadResult {
    bool exists = false;
    std::vector<uint8_t> bytes;
};

ReadResult ReadSmallValue(reg::Key key, std::string_view name) {
    ReadResult r;
    uint8_t area[kValueArea] = {};
    uint32_t size = kValueArea;
    if (reg::QueryValue(key, name, nullptr, area, &size) != reg::Status::Success) return r;
    r.exists = true;
    r.bytes.assign(area, area + size);
    return r;
}

// The text as inet_addr reads it: up to the first zero byte.
std::string CText(const uint8_t* bytes, size_t n) {
    const void* zero = std::memchr(bytes, 0, n);
    return std::string(reinterpret_cast<const char*>(bytes), zero ? static_cast<const uint8_t*>(zero) - bytes : n);
}

std::string CText(HostString s) {
    const std::string_view v = bridge::StringBytes(s);
    return CText(reinterpret_cast<const uint8_t*>(v.data()), v.size());
}

HostString Dotted(uint32_t address) {
    return bridge::BuildHostString(net::FormatIPv4(address), rbsdk::kEncodingASCII);
}

void AddInterfaceFrom(reg::Key key) {
    HostObject o = bridge::PluginNewInstance("NetworkInterfaceZPX");
    InterfaceData* d = Data(o);
    if (!d) return;
    const std::pair<const char*, Field> kept[] = {
        {"IPAddress", kIPAddress}, {"SubnetMask", kNetmask}, {"DefaultGateway", kGateway}};
    for (const auto& [name, field] : kept) {
        ReadResult v = ReadSmallValue(key, name);
        if (!v.exists) {
            bridge::REALUnlockObject(o);
            return;
        }
        // Exactly the bytes stored, terminating zeros included.
        if (!v.bytes.empty())
            d->fields[field] = bridge::BuildHostString(v.bytes.data(), static_cast<int32_t>(v.bytes.size()),
                                                       rbsdk::kEncodingWindowsLatin1);
    }
    ReadResult dns = ReadSmallValue(key, "NameServer");
    if (dns.exists) {
        const std::string text = CText(dns.bytes.data(), dns.bytes.size());
        d->fields[kPrimaryDNS] = Dotted(net::ParseIPv4(text.c_str()));
    }
    const uint32_t a = net::ParseIPv4(CText(d->fields[kIPAddress]).c_str());
    const uint32_t m = net::ParseIPv4(CText(d->fields[kNetmask]).c_str());
    d->fields[kBroadcast] = Dotted((a & m) | ~m);
    InterfaceList().push_back(o);
}

void Scan() {
    gInterfacesScanned = true;
    for (HostObject o : InterfaceList()) bridge::REALUnlockObject(o);
    InterfaceList().clear();
    reg::Rescan();  // read the live system afresh
    reg::Key adapters = 0, services = 0;
    if (reg::OpenKey(reg::kLocalMachine, reg::kAdaptersPath, &adapters) != reg::Status::Success ||
        reg::OpenKey(reg::kLocalMachine, reg::kServicesPath, &services) != reg::Status::Success) {
        if (adapters) reg::CloseKey(adapters);
        return;
    }
    uint32_t subkeys = 0;
    if (reg::QueryKeyInfo(adapters, &subkeys, nullptr) == reg::Status::Success) {
        for (uint32_t i = 0; i < subkeys; ++i) {
            std::string name;
            if (reg::EnumSubkey(adapters, i, &name) != reg::Status::Success || name.size() > kMaxSubkeyName) continue;
            reg::Key adapter = 0;
            if (reg::OpenKey(adapters, name, &adapter) != reg::Status::Success) continue;
            uint8_t area[kIpConfigArea] = {};
            uint32_t size = kIpConfigArea;
            const reg::Status read = reg::QueryValue(adapter, "IpConfig", nullptr, area, &size);
            reg::CloseKey(adapter);
            if (read != reg::Status::Success) continue;
            const std::string path = CText(area, size);  // the first string of the list
            reg::Key settings = 0;
            if (reg::OpenKey(services, path, &settings) != reg::Status::Success) continue;
            AddInterfaceFrom(settings);
            reg::CloseKey(settings);
        }
    }
    reg::CloseKey(adapters);
    reg::CloseKey(services);
}

void ScanOnce() {
    if (!gInterfacesScanned) Scan();
}

int32_t InterfaceCount() {
    ScanOnce();
    return static_cast<int32_t>(InterfaceList().size());
}

HostObject InterfaceAt(int32_t index) {
    ScanOnce();
    const auto& list = InterfaceList();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    bridge::REALLockObject(list[index]);
    return list[index];
}

void Rescan() { Scan(); }

HostString GetField(HostObject o, intptr_t param) {
    InterfaceData* d = Data(o);
    if (!d || param < 0 || param >= kFieldCount) return nullptr;
    return NewReference(d->fields[param]);
}

void Constructor(HostObject o) { *Data(o) = InterfaceData{}; }

void Destructor(HostObject o) {
    InterfaceData* d = Data(o);
    if (!d) return;
    for (HostString& s : d->fields) ReplaceString(s, nullptr);
}

using bridge::Fn;
using bridge::Property;

PropertyDefinition gProperties[] = {
    Property("IPAddress as String", Fn(&GetField), nullptr, kIPAddress),
    Property("IPNetmask as String", Fn(&GetField), nullptr, kNetmask),
    Property("IPBroadcastAddress as String", Fn(&GetField), nullptr, kBroadcast),
    Property("IPGatewayAddress as String", Fn(&GetField), nullptr, kGateway),
    Property("IPPrimaryDNS as String", Fn(&GetField), nullptr, kPrimaryDNS),
    Property("IPSecondaryDNS as String", Fn(&GetField), nullptr, kSecondaryDNS),
};

ClassDefinition gInterfaceClass = bridge::MakeClassDefinition({
    .name = "NetworkInterfaceZPX",
    .dataSize = sizeof(InterfaceData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
});

MethodDefinition gMethods[] = {
    {Fn(&InterfaceAt), nullptr, "NetworkInterfaceZPX(index as Integer) as NetworkInterfaceZPX", 0},
    {Fn(&Rescan), nullptr, "RescanNetworkInterfacesZPX", 0},
    {Fn(&InterfaceCount), nullptr, "NetworkInterfaceCountZPX as integer", 0},
};

}  // namespace

void RegisterNetworkInterfaceClass() { bridge::RegisterClassRecord(&gInterfaceClass); }
void RegisterNetworkInterfaceMethods() { bridge::RegisterGlobalMethods(gMethods); }

}  // namespace tidewire
