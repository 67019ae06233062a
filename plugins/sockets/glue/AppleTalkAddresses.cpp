// DDPAddressZPX, NBPAddressZPX, DDPNBPAddressZPX and DDPDatagramZPX.
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "glue/AppleTalk.h"
#include "glue/Datagram.h"
#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/HostValues.h"

namespace tidewire {
namespace {

using bridge::Fn;
using bridge::Property;

int32_t Zero(HostObject, intptr_t) { return 0; }
void IgnoreInteger(HostObject, intptr_t, int32_t) {}
HostString NoString(HostObject, intptr_t) { return nullptr; }
void IgnoreString(HostObject, intptr_t, HostString) {}

// DDPAddressZPX
PropertyDefinition gDDPAddressProperties[] = {
    Property("Network as Integer", Fn(&Zero), Fn(&IgnoreInteger)),
    Property("Node as Integer", Fn(&Zero), Fn(&IgnoreInteger)),
    Property("Socket as Integer", Fn(&Zero), Fn(&IgnoreInteger)),
};

void DDPAddress_Constructor(HostObject) {}

ClassDefinition gDDPAddressClass = bridge::MakeClassDefinition({
    .name = "DDPAddressZPX",
    .constructor = &DDPAddress_Constructor,
    .properties = gDDPAddressProperties,
});

// NBPAddressZPX
struct NBPAddressData {
    HostString address;  // always nil: there is no lookup to fill it
    HostString name;
    HostString type;
    HostString zone;
};

extern ClassDefinition gNBPAddressClass;

NBPAddressData* NBP(HostObject o) { return bridge::InstanceData<NBPAddressData>(gNBPAddressClass, o); }

HostString* NameField(NBPAddressData* d, intptr_t param) {
    switch (param) {
        case 1: return &d->name;
        case 2: return &d->type;
        case 3: return &d->zone;
        default: return nullptr;
    }
}

HostString GetName(HostObject o, intptr_t param) {
    NBPAddressData* d = NBP(o);
    HostString* f = d ? NameField(d, param) : nullptr;
    return f ? NewReference(*f) : nullptr;
}

void SetName(HostObject o, intptr_t param, HostString value) {
    NBPAddressData* d = NBP(o);
    HostString* f = d ? NameField(d, param) : nullptr;
    if (!f) return;
    ReplaceString(*f, value);
    ReplaceString(d->address, nullptr);
}

void NBPAddress_Constructor(HostObject o) { *NBP(o) = NBPAddressData{}; }

void NBPAddress_Destructor(HostObject o) {
    NBPAddressData* d = NBP(o);
    if (!d) return;
    for (HostString* s : {&d->address, &d->name, &d->type, &d->zone}) ReplaceString(*s, nullptr);
}

PropertyDefinition gNBPAddressProperties[] = {
    Property("Address as String", Fn(&NoString), Fn(&IgnoreString)),
    Property("Name as String", Fn(&GetName), Fn(&SetName), 1),
    Property("Type as String", Fn(&GetName), Fn(&SetName), 2),
    Property("Zone as String", Fn(&GetName), Fn(&SetName), 3),
};

ClassDefinition gNBPAddressClass = bridge::MakeClassDefinition({
    .name = "NBPAddressZPX",
    .dataSize = sizeof(NBPAddressData),
    .constructor = &NBPAddress_Constructor,
    .destructor = &NBPAddress_Destructor,
    .properties = gNBPAddressProperties,
});

// DDPNBPAddressZPX
PropertyDefinition gDDPNBPAddressProperties[] = {
    Property("Address as String", Fn(&NoString), Fn(&IgnoreString)),
    Property("Name as String", Fn(&NoString), Fn(&IgnoreString), 1),
    Property("Type as String", Fn(&NoString), Fn(&IgnoreString), 2),
    Property("Zone as String", Fn(&NoString), Fn(&IgnoreString), 3),
    Property("Network as Integer", Fn(&Zero), Fn(&IgnoreInteger)),
    Property("Node as Integer", Fn(&Zero), Fn(&IgnoreInteger), 1),
    Property("Socket as Integer", Fn(&Zero), Fn(&IgnoreInteger), 2),
};

void DDPNBPAddress_Constructor(HostObject) {}

ClassDefinition gDDPNBPAddressClass = bridge::MakeClassDefinition({
    .name = "DDPNBPAddressZPX",
    .constructor = &DDPNBPAddress_Constructor,
    .properties = gDDPNBPAddressProperties,
});

// DDPDatagramZPX
enum WhichAddress : uint8_t { kNoAddress = 0, kDDPAddress = 1, kNBPAddress = 2 };

struct DDPDatagramData {
    uint8_t which;
    HostObject ddpAddress;
    HostObject nbpAddress;
};

extern ClassDefinition gDDPDatagramClass;

DDPDatagramData* DDP(HostObject o) { return bridge::InstanceData<DDPDatagramData>(gDDPDatagramClass, o); }

HostObject GetAddress(HostObject o, intptr_t param) {
    DDPDatagramData* d = DDP(o);
    if (!d) return nullptr;
    HostObject a = param == kDDPAddress ? d->ddpAddress : param == kNBPAddress ? d->nbpAddress : nullptr;
    if (a) bridge::REALLockObject(a);
    return a;
}

// Setting either address forgets both and keeps the new one.
void SetAddress(HostObject o, intptr_t param, HostObject value) {
    DDPDatagramData* d = DDP(o);
    if (!d || (param != kDDPAddress && param != kNBPAddress)) return;
    if (value) bridge::REALLockObject(value);  // before the old ones go: it may be one of them
    for (HostObject* a : {&d->ddpAddress, &d->nbpAddress}) {
        if (*a) bridge::REALUnlockObject(*a);
        *a = nullptr;
    }
    d->which = static_cast<uint8_t>(param);
    (param == kDDPAddress ? d->ddpAddress : d->nbpAddress) = value;
}

void DDPDatagram_Constructor(HostObject o) {
    DatagramOf(o)->type = kDDPDatagram;
    *DDP(o) = DDPDatagramData{};
}

void DDPDatagram_Destructor(HostObject o) {
    DDPDatagramData* d = DDP(o);
    if (!d) return;
    for (HostObject* a : {&d->ddpAddress, &d->nbpAddress}) {
        if (*a) bridge::REALUnlockObject(*a);
        *a = nullptr;
    }
}

PropertyDefinition gDDPDatagramProperties[] = {
    Property("AddressDDP as DDPAddressZPX", Fn(&GetAddress), Fn(&SetAddress), kDDPAddress),
    Property("AddressNBP as NBPAddressZPX", Fn(&GetAddress), Fn(&SetAddress), kNBPAddress),
};

ClassDefinition gDDPDatagramClass = bridge::MakeClassDefinition({
    .name = "DDPDatagramZPX",
    .superName = "DatagramZPX",
    .dataSize = sizeof(DDPDatagramData),
    .constructor = &DDPDatagram_Constructor,
    .destructor = &DDPDatagram_Destructor,
    .properties = gDDPDatagramProperties,
});

}  // namespace

void RegisterDDPAddressClass() { bridge::RegisterClassRecord(&gDDPAddressClass); }
void RegisterNBPAddressClass() { bridge::RegisterClassRecord(&gNBPAddressClass); }
void RegisterDDPNBPAddressClass() { bridge::RegisterClassRecord(&gDDPNBPAddressClass); }
void RegisterDDPDatagramClass() { bridge::RegisterClassRecord(&gDDPDatagramClass); }

}  // namespace tidewire
