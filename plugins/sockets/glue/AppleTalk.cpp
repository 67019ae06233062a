// ADSPEndpointZPX, ADSPListenerZPX, DDPEndpointZPX, AppleTalkBrowserZPX and
// AppleTalkInfoZPX.
#include "glue/AppleTalk.h"

#include <cstddef>
#include <iterator>

#include "bridge/class_record.h"
#include "bridge/registration.h"

namespace tidewire {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

// A property row shown under a group heading of the host's browser.
PropertyDefinition InGroup(const char* group, PropertyDefinition row) {
    row.group = group;
    return row;
}

int32_t Zero(HostObject, intptr_t) { return 0; }
void IgnoreInteger(HostObject, intptr_t, int32_t) {}
bool False(HostObject, intptr_t) { return false; }
void IgnoreBoolean(HostObject, intptr_t, bool) {}
HostString NoString(HostObject, intptr_t) { return nullptr; }
void IgnoreString(HostObject, intptr_t, HostString) {}
HostObject NoObject(HostObject, intptr_t) { return nullptr; }
void IgnoreObject(HostObject, intptr_t, HostObject) {}

bool RefuseObject(HostObject, HostObject) { return false; }
bool RefuseNothing(HostObject) { return false; }
void DoNothing(HostObject) {}
void IgnoreStringArg(HostObject, HostString) {}
void IgnoreObjectArg(HostObject, HostObject) {}
HostString NoStringFor(HostObject, int32_t) { return nullptr; }
HostString NoStringAtAll(HostObject) { return nullptr; }
HostObject NoObjectFor(HostObject, int32_t) { return nullptr; }
HostObject NoObjectAtAll(HostObject) { return nullptr; }

// A 32-bit error code kept for host code, behind custom accessors.
struct ErrorCodeData {
    int32_t lastErrorCode;
};

// ADSPListenerZPX
extern ClassDefinition gADSPListenerClass;

int32_t GetListenerError(HostObject o, intptr_t) {
    auto* d = bridge::InstanceData<ErrorCodeData>(gADSPListenerClass, o);
    return d ? d->lastErrorCode : 0;
}
void SetListenerError(HostObject o, intptr_t, int32_t v) {
    if (auto* d = bridge::InstanceData<ErrorCodeData>(gADSPListenerClass, o)) d->lastErrorCode = v;
}
void ADSPListener_Constructor(HostObject o) { *bridge::InstanceData<ErrorCodeData>(gADSPListenerClass, o) = {}; }

PropertyDefinition gListenerProperties[] = {
    Property("LastErrorCode as Integer", Fn(&GetListenerError), Fn(&SetListenerError)),
    Property("LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
};
MethodDefinition gListenerMethods[] = {
    {Fn(&RefuseObject), nullptr, "Listen(address as DDPAddressZPX) as Boolean", 0},
    {Fn(&RefuseObject), nullptr, "Listen(address as NBPAddressZPX) as Boolean", 0},
    {Fn(&RefuseObject), nullptr, "Listen(address as DDPNBPAddressZPX) as Boolean", 0},
    {Fn(&DoNothing), nullptr, "Stop", 0},
};
EventDefinition gListenerEvents[] = {
    {"Open", 0}, {"Close", 0}, {"NewConnection(req as ConnectionRequestZPX)", 0}, {"Error(errCode as Integer)", 0},
    {"Bound", 0},
};
ClassDefinition gADSPListenerClass = bridge::MakeClassDefinition({
    .name = "ADSPListenerZPX",
    .dataSize = sizeof(ErrorCodeData),
    .constructor = &ADSPListener_Constructor,
    .properties = gListenerProperties,
    .methods = gListenerMethods,
    .events = gListenerEvents,
});

// ADSPEndpointZPX
struct ADSPEndpointData {
    bool useOrderlyRelease;
    int32_t lastErrorCode;
};
extern ClassDefinition gADSPEndpointClass;
void ADSPEndpoint_Constructor(HostObject o) { *bridge::InstanceData<ADSPEndpointData>(gADSPEndpointClass, o) = {}; }

PropertyDefinition gEndpointProperties[] = {
    Property("NBPAddress as NBPAddressZPX", Fn(&NoObject), Fn(&IgnoreObject)),
    Property("DDPAddress as DDPAddressZPX", Fn(&NoObject), Fn(&IgnoreObject)),
    Property("LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
    Property("RemoteAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
    Property("Lookahead as String", Fn(&NoString), nullptr),
    Property("UseOrderlyRelease as Boolean", Std(), Std(), offsetof(ADSPEndpointData, useOrderlyRelease)),
    Property("LastErrorCode as Integer", Std(), Std(), offsetof(ADSPEndpointData, lastErrorCode)),
    Property("InputBufferCapacity as Integer", Fn(&Zero), Fn(&IgnoreInteger)),
    Property("InputBufferSize as Integer", Fn(&Zero), Fn(&IgnoreInteger), 1),
    Property("InputBufferAvailable as Integer", Fn(&Zero), Fn(&IgnoreInteger), 2),
    Property("OutputBufferCapacity as Integer", Fn(&Zero), Fn(&IgnoreInteger), 3),
    Property("OutputBufferSize as Integer", Fn(&Zero), Fn(&IgnoreInteger), 4),
    Property("OutputBufferAvailable as Integer", Fn(&Zero), Fn(&IgnoreInteger), 5),
};
MethodDefinition gEndpointMethods[] = {
    {Fn(&RefuseNothing), nullptr, "Connect() as Boolean", 0},
    {Fn(&RefuseObject), nullptr, "Accept(inReq as ConnectionRequestZPX) as Boolean", 0},
    {Fn(&DoNothing), nullptr, "Disconnect", 0},
    {Fn(&DoNothing), nullptr, "Close", 0},
    {Fn(&IgnoreStringArg), nullptr, "Write(message as String)", 0},
    {Fn(&IgnoreObjectArg), nullptr, "WriteStream(stream as SuperStreamZPX)", 0},
    {Fn(&NoStringFor), nullptr, "Read(count as Integer) as String", 0},
    {Fn(&NoStringAtAll), nullptr, "ReadAll() as String", 0},
    {Fn(&NoObjectFor), nullptr, "ReadStream(count as Integer) as SuperStreamZPX", 0},
    {Fn(&NoObjectAtAll), nullptr, "ReadAllStream as SuperStreamZPX", 0},
};
EventDefinition gEndpointEvents[] = {
    {"Open", 0},          {"Close", 0}, {"Connected", 0}, {"Disconnected", 0}, {"DataAvailable", 0},
    {"Error(errCode as Integer)", 0}, {"SendComplete", 0},
};
ClassDefinition gADSPEndpointClass = bridge::MakeClassDefinition({
    .name = "ADSPEndpointZPX",
    .dataSize = sizeof(ADSPEndpointData),
    .constructor = &ADSPEndpoint_Constructor,
    .properties = gEndpointProperties,
    .methods = gEndpointMethods,
    .events = gEndpointEvents,
});

// DDPEndpointZPX
extern ClassDefinition gDDPEndpointClass;

int32_t GetDDPError(HostObject o, intptr_t) {
    auto* d = bridge::InstanceData<ErrorCodeData>(gDDPEndpointClass, o);
    return d ? d->lastErrorCode : 0;
}
void SetDDPError(HostObject o, intptr_t, int32_t v) {
    if (auto* d = bridge::InstanceData<ErrorCodeData>(gDDPEndpointClass, o)) d->lastErrorCode = v;
}
void DDPEndpoint_Constructor(HostObject o) { *bridge::InstanceData<ErrorCodeData>(gDDPEndpointClass, o) = {}; }

PropertyDefinition gDDPProperties[] = {
    Property("LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
    Property("LastErrorCode as Integer", Fn(&GetDDPError), Fn(&SetDDPError)),
    Property("Bound as Boolean", Fn(&False), Fn(&IgnoreBoolean)),
};
MethodDefinition gDDPMethods[] = {
    {Fn(&RefuseObject), nullptr, "Open(address as DDPAddressZPX) as Boolean", 0},
    {Fn(&RefuseObject), nullptr, "Open(address as NBPAddressZPX) as Boolean", 0},
    {Fn(&RefuseObject), nullptr, "Open(address as DDPNBPAddressZPX) as Boolean", 0},
    {Fn(&DoNothing), nullptr, "Close", 0},
    {Fn(&IgnoreObjectArg), nullptr, "Send(inDatagram as DatagramZPX)", 0},
};
EventDefinition gDDPEvents[] = {
    {"Open", 0}, {"Close", 0}, {"DatagramReceived(data as DDPDatagramZPX)", 0}, {"Error(errCode as Integer)", 0},
    {"Bound", 0},
};
ClassDefinition gDDPEndpointClass = bridge::MakeClassDefinition({
    .name = "DDPEndpointZPX",
    .dataSize = sizeof(ErrorCodeData),
    .constructor = &DDPEndpoint_Constructor,
    .properties = gDDPProperties,
    .methods = gDDPMethods,
    .events = gDDPEvents,
});

// AppleTalkBrowserZPX
struct BrowserData {
    int32_t responseCount;
    int32_t timeout;
    int32_t lastErrorCode;
};
extern ClassDefinition gBrowserClass;
void ATBrowser_Constructor(HostObject o) { *bridge::InstanceData<BrowserData>(gBrowserClass, o) = {}; }

PropertyDefinition gBrowserProperties[] = {
    InGroup("Zones", Property("LocalZone as String", Fn(&NoString), nullptr)),
    InGroup("Zones", Property("ZoneCount as Integer", Fn(&Zero), nullptr)),
    InGroup("Addresses", Property("AddressQuery as String", Fn(&NoString), Fn(&IgnoreString))),
    InGroup("Addresses", Property("AddressCount as Integer", Fn(&Zero), nullptr)),
    InGroup("Addresses", Property("ResponseCount as Integer", Std(), Std(), offsetof(BrowserData, responseCount))),
    InGroup("Addresses", Property("Timeout as Integer", Std(), Std(), offsetof(BrowserData, timeout))),
    Property("LastErrorCode as Integer", Std(), Std(), offsetof(BrowserData, lastErrorCode)),
};
MethodDefinition gBrowserMethods[] = {
    {Fn(&DoNothing), nullptr, "StartSearch", 0},
    {Fn(&NoObjectFor), nullptr, "Address(index as Integer) as DDPNBPAddressZPX", 0},
    {Fn(&NoStringFor), nullptr, "Zone(index as Integer) as String", 0},
};
EventDefinition gBrowserEvents[] = {
    {"Open", 0}, {"Close", 0}, {"QueryComplete", 0}, {"Error(errCode as Integer)", 0},
};
ClassDefinition gBrowserClass = bridge::MakeClassDefinition({
    .name = "AppleTalkBrowserZPX",
    .dataSize = sizeof(BrowserData),
    .constructor = &ATBrowser_Constructor,
    .properties = gBrowserProperties,
    .methods = gBrowserMethods,
    .events = gBrowserEvents,
});

// AppleTalkInfoZPX
void AppleTalkInfo_Constructor(HostObject) {}

PropertyDefinition gInfoProperties[] = {
    Property("LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
    Property("RouterAddress as DDPAddressZPX", Fn(&NoObject), nullptr),
    Property("CableRange as Integer", Fn(&Zero), nullptr),
    Property("IsExtended as Boolean", Fn(&False), nullptr),
    Property("HasRouter as Boolean", Fn(&False), nullptr),
    Property("OneZone as Boolean", Fn(&False), nullptr),
};
ClassDefinition gInfoClass = bridge::MakeClassDefinition({
    .name = "AppleTalkInfoZPX",
    .constructor = &AppleTalkInfo_Constructor,
    .properties = gInfoProperties,
});

}  // namespace

void RegisterADSPEndpointClass() { bridge::RegisterClassRecord(&gADSPEndpointClass); }
void RegisterADSPListenerClass() { bridge::RegisterClassRecord(&gADSPListenerClass); }
void RegisterDDPEndpointClass() { bridge::RegisterClassRecord(&gDDPEndpointClass); }
void RegisterAppleTalkBrowserClass() { bridge::RegisterClassRecord(&gBrowserClass); }
void RegisterAppleTalkInfoClass() { bridge::RegisterClassRecord(&gInfoClass); }

}  // namespace tidewire
