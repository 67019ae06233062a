#include "tcpip_keys.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/registry/registry.h"

namespace platform::registry {
namespace {

std::string Dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::vector<std::string> DottedList(const std::vector<uint32_t>& addresses) {
    std::vector<std::string> list;
    for (uint32_t a : addresses) list.push_back(Dotted(a));
    return list;
}

// Space-separated: an inet_addr of the text then reads the first server.
std::string ServerList(const std::vector<uint32_t>& servers) {
    std::string text;
    for (uint32_t s : servers) {
        if (!text.empty()) text += ' ';
        text += Dotted(s);
    }
    return text;
}

KeyNode& Walk(KeyNode& from, std::string_view path) {
    KeyNode* node = &from;
    while (!path.empty()) {
        const size_t cut = path.find('\\');
        node = &node->child(path.substr(0, cut));
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return *node;
}

}  // namespace

KeyNode BuildLocalMachine(const LiveNetwork& net) {
    KeyNode root{"HKEY_LOCAL_MACHINE", {}, {}};
    KeyNode& parameters = Walk(root, std::string(kServicesPath) + "\\Tcpip\\Parameters");
    // Filled one after the other: adding a subkey moves its siblings.
    KeyNode& adapters = parameters.child("Adapters");
    for (const auto& i : net.interfaces)
        adapters.child(i.name).setValue(
            "IpConfig", kRegMultiSz, EncodeMultiString({"Tcpip\\Parameters\\Interfaces\\" + i.name}));

    KeyNode& interfaces = parameters.child("Interfaces");
    for (const auto& i : net.interfaces) {
        std::vector<std::string> addresses, masks;
        for (const auto& a : i.addresses) {
            addresses.push_back(Dotted(a.address));
            masks.push_back(Dotted(a.mask));
        }
        KeyNode& settings = interfaces.child(i.name);
        settings.setValue("IPAddress", kRegMultiSz, EncodeMultiString(addresses));
        settings.setValue("SubnetMask", kRegMultiSz, EncodeMultiString(masks));
        settings.setValue("DefaultGateway", kRegMultiSz, EncodeMultiString(DottedList(i.gateways)));
        settings.setValue("NameServer", kRegSz, EncodeString(ServerList(net.nameServers)));
        settings.setValue("MTU", kRegDword, EncodeDword(i.mtu));
    }
    return root;
}

}  // namespace platform::registry
