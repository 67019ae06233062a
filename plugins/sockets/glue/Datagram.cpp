// DatagramZPX and UDPDatagramZPX: bytes, address and port of one datagram.
#include "glue/Datagram.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"
#include "platform/net/sockets.h"

namespace tidewire {
namespace {

extern ClassDefinition gUDPDatagramClass;

void FreeBytes(DatagramData* d) {
    std::free(d->bytes);
    d->bytes = nullptr;
}

int32_t GetLength(HostObject o, intptr_t) {
    DatagramData* d = DatagramOf(o);
    return d ? d->length : 0;
}

HostString GetData(HostObject o, intptr_t) {
    DatagramData* d = DatagramOf(o);
    if (!d) return nullptr;
    if (!d->data && d->bytes) {
        d->data = bridge::BuildHostString(d->bytes, d->length, rbsdk::kEncodingRawBytes);
        if (d->data) FreeBytes(d);  // the string is now the one copy
    }
    return NewReference(d->data);
}

void SetData(HostObject o, intptr_t, HostString value) {
    DatagramData* d = DatagramOf(o);
    if (!d || value == d->data) return;
    ReplaceString(d->data, value);
    FreeBytes(d);
    d->length = value ? value->length : 0;
}

void DatagramConstructor(HostObject o) {
    DatagramData* d = DatagramOf(o);
    *d = DatagramData{};
    d->self = o;
}

void DatagramDestructor(HostObject o) {
    DatagramData* d = DatagramOf(o);
    if (!d) return;
    FreeBytes(d);
    ReplaceString(d->data, nullptr);
}

HostString GetAddress(HostObject o, intptr_t) {
    UDPDatagramData* u = UDPDatagramOf(o);
    if (!u) return nullptr;
    if (!u->address) {
        const std::string dotted = platform::net::FormatIPv4(u->ipAddress);
        u->address = bridge::BuildHostString(dotted, rbsdk::kEncodingASCII);
    }
    return NewReference(u->address);
}

void SetAddress(HostObject o, intptr_t, HostString value) {
    if (UDPDatagramData* u = UDPDatagramOf(o)) {
        u->parsed = nullptr;
        ReplaceString(u->address, value);
    }
}

int32_t GetPort(HostObject o, intptr_t) {
    UDPDatagramData* u = UDPDatagramOf(o);
    return u ? u->port : 0;
}

void SetPort(HostObject o, intptr_t, int32_t value) {
    if (UDPDatagramData* u = UDPDatagramOf(o)) u->port = static_cast<uint16_t>(value);
}

void UDPDatagramConstructor(HostObject o) {
    DatagramOf(o)->type = kUDPDatagram;
    *bridge::InstanceData<UDPDatagramData>(gUDPDatagramClass, o) = UDPDatagramData{};
}

void UDPDatagramDestructor(HostObject o) {
    if (auto* u = bridge::InstanceData<UDPDatagramData>(gUDPDatagramClass, o)) ReplaceString(u->address, nullptr);
}

using bridge::Fn;
using bridge::Property;

PropertyDefinition gDatagramProperties[] = {
    Property("Length as Integer", Fn(&GetLength), nullptr),
    Property("Data as String", Fn(&GetData), Fn(&SetData)),
};

PropertyDefinition gUDPDatagramProperties[] = {
    Property("Address as String", Fn(&GetAddress), Fn(&SetAddress)),
    Property("Port as Integer", Fn(&GetPort), Fn(&SetPort)),
};

ClassDefinition gUDPDatagramClass = bridge::MakeClassDefinition({
    .name = "UDPDatagramZPX",
    .superName = "DatagramZPX",
    .dataSize = sizeof(UDPDatagramData),
    .constructor = &UDPDatagramConstructor,
    .destructor = &UDPDatagramDestructor,
    .properties = gUDPDatagramProperties,
});

}  // namespace

ClassDefinition gDatagramClass = bridge::MakeClassDefinition({
    .name = "DatagramZPX",
    .dataSize = sizeof(DatagramData),
    .constructor = &DatagramConstructor,
    .destructor = &DatagramDestructor,
    .properties = gDatagramProperties,
});

DatagramData* DatagramOf(HostObject datagram) { return bridge::InstanceData<DatagramData>(gDatagramClass, datagram); }

UDPDatagramData* UDPDatagramOf(HostObject datagram) {
    DatagramData* d = DatagramOf(datagram);
    if (!d || d->type != kUDPDatagram) return nullptr;
    return bridge::InstanceData<UDPDatagramData>(gUDPDatagramClass, datagram);
}

void FillReceived(HostObject datagram, uint8_t* block, int32_t length, uint32_t ipAddress, uint16_t port) {
    DatagramData* d = DatagramOf(datagram);
    UDPDatagramData* u = UDPDatagramOf(datagram);
    if (!d || !u) {
        std::free(block);
        return;
    }
    FreeBytes(d);
    ReplaceString(d->data, nullptr);
    d->bytes = block;
    d->length = length;
    u->parsed = nullptr;
    ReplaceString(u->address, nullptr);
    u->ipAddress = ipAddress;
    u->port = port;
}

bool DatagramPayload(HostObject datagram, const uint8_t** bytes, int32_t* length) {
    DatagramData* d = DatagramOf(datagram);
    if (!d) return false;
    const std::string_view text = bridge::StringBytes(d->data);
    int32_t n = d->length != 0 ? d->length : static_cast<int32_t>(text.size());
    if (!d->bytes && !text.empty()) {
        d->bytes = static_cast<uint8_t*>(std::malloc(text.size()));
        if (d->bytes) std::memcpy(d->bytes, text.data(), text.size());
        n = static_cast<int32_t>(text.size());
    }
    if (!d->bytes || n <= 0) return false;
    *bytes = d->bytes;
    *length = n;
    return true;
}

void RegisterDatagramClass() { bridge::RegisterClassRecord(&gDatagramClass); }
void RegisterUDPDatagramClass() { bridge::RegisterClassRecord(&gUDPDatagramClass); }

}  // namespace tidewire
