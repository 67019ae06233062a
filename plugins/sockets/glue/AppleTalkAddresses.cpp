// DDPAddressZPX, NBPAddressZPX, DDPNBPAddressZPX and DDPDatagramZPX.
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "glue/AppleTalk.h"
#include "glue/Datagram.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace tidewire {
namespace {

using bridge::Fn;

int32_t Zero(HostObject, intptr_t) { return 0; }
void IgnoreInteger(HostObject, intptr_t, int32_t) {}
HostString NoString(HostObject, intptr_t) { return nullptr; }
void IgnoreString(HostObject, intptr_t, HostString) {}

ClassDefinition Plain(const char* name, const char* superName, uint32_t dataSize, void (*ctor)(HostObject),
                      void (*dtor)(HostObject), PropertyDefinition* props, uint32_t propCount) {
    return ClassDefinition{rbsdk::kClassRecordVersion, name, superName, dataSize, 0, ctor, dtor,
                           props, propCount, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                           nullptr, 0, 0, nullptr, nullptr, nullptr, 0};
}

// DDPAddressZPX
PropertyDefinition gDDPAddressProperties[] = {
    {nullptr, "Network", "Network as Integer", Fn(&Zero), Fn(&IgnoreInteger), 0, 0},
    {nullptr, "Node", "Node as Integer", Fn(&Zero), Fn(&IgnoreInteger), 0, 0},
    {nullptr, "Socket", "Socket as Integer", Fn(&Zero), Fn(&IgnoreInteger), 0, 0},
};

void DDPAddress_Constructor(HostObject) {}

ClassDefinition gDDPAddressClass = Plain("DDPAddressZPX", nullptr, 0, &DDPAddress_Constructor, nullptr,
                                         gDDPAddressProperties, std::size(gDDPAddressProperties));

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
    if (!f || !*f) return nullptr;
    bridge::REALLockString(*f);
    return *f;
}

void SetName(HostObject o, intptr_t param, HostString value) {
    NBPAddressData* d = NBP(o);
    HostString* f = d ? NameField(d, param) : nullptr;
    if (!f) return;
    if (value) bridge::REALLockString(value);
    if (*f) bridge::REALUnlockString(*f);
    *f = value;
    if (d->address) bridge::REALUnlockString(d->address);
    d->address = nullptr;
}

void NBPAddress_Constructor(HostObject o) { *NBP(o) = NBPAddressData{}; }

void NBPAddress_Destructor(HostObject o) {
    NBPAddressData* d = NBP(o);
    if (!d) return;
    for (HostString* s : {&d->address, &d->name, &d->type, &d->zone}) {
        if (*s) bridge::REALUnlockString(*s);
        *s = nullptr;
    }
}

PropertyDefinition gNBPAddressProperties[] = {
    {nullptr, "Address", "Address as String", Fn(&NoString), Fn(&IgnoreString), 0, 0},
    {nullptr, "Name", "Name as String", Fn(&GetName), Fn(&SetName), 1, 0},
    {nullptr, "Type", "Type as String", Fn(&GetName), Fn(&SetName), 2, 0},
    {nullptr, "Zone", "Zone as String", Fn(&GetName), Fn(&SetName), 3, 0},
};

ClassDefinition gNBPAddressClass = Plain("NBPAddressZPX", nullptr, sizeof(NBPAddressData), &NBPAddress_Constructor,
                                         &NBPAddress_Destructor, gNBPAddressProperties,
                                         std::size(gNBPAddressProperties));

// DDPNBPAddressZPX
PropertyDefinition gDDPNBPAddressProperties[] = {
    {nullptr, "Address", "Address as String", Fn(&NoString), Fn(&IgnoreString), 0, 0},
    {nullptr, "Name", "Name as String", Fn(&NoString), Fn(&IgnoreString), 1, 0},
    {nullptr, "Type", "Type as String", Fn(&NoString), Fn(&IgnoreString), 2, 0},
    {nullptr, "Zone", "Zone as String", Fn(&NoString), Fn(&IgnoreString), 3, 0},
    {nullptr, "Network", "Network as Integer", Fn(&Zero), Fn(&IgnoreInteger), 0, 0},
    {nullptr, "Node", "Node as Integer", Fn(&Zero), Fn(&IgnoreInteger), 1, 0},
    {nullptr, "Socket", "Socket as Integer", Fn(&Zero), Fn(&IgnoreInteger), 2, 0},
};

void DDPNBPAddress_Constructor(HostObject) {}

ClassDefinition gDDPNBPAddressClass = Plain("DDPNBPAddressZPX", nullptr, 0, &DDPNBPAddress_Constructor, nullptr,
                                            gDDPNBPAddressProperties, std::size(gDDPNBPAddressProperties));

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
    {nullptr, "AddressDDP", "AddressDDP as DDPAddressZPX", Fn(&GetAddress), Fn(&SetAddress), kDDPAddress, 0},
    {nullptr, "AddressNBP", "AddressNBP as NBPAddressZPX", Fn(&GetAddress), Fn(&SetAddress), kNBPAddress, 0},
};

ClassDefinition gDDPDatagramClass = Plain("DDPDatagramZPX", "DatagramZPX", sizeof(DDPDatagramData),
                                          &DDPDatagram_Constructor, &DDPDatagram_Destructor, gDDPDatagramProperties,
                                          std::size(gDDPDatagramProperties));

}  // namespace

void RegisterDDPAddressClass() { bridge::RegisterClassRecord(&gDDPAddressClass); }
void RegisterNBPAddressClass() { bridge::RegisterClassRecord(&gNBPAddressClass); }
void RegisterDDPNBPAddressClass() { bridge::RegisterClassRecord(&gDDPNBPAddressClass); }
void RegisterDDPDatagramClass() { bridge::RegisterClassRecord(&gDDPDatagramClass); }

}  // namespace tidewire
