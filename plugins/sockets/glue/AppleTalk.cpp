// ADSPEndpointZPX, ADSPListenerZPX, DDPEndpointZPX, AppleTalkBrowserZPX and
// AppleTalkInfoZPX.
#include "glue/AppleTalk.h"

#include <cstddef>
#include <iterator>

#include "bridge/registration.h"

namespace tidewire {
namespace {

using bridge::Fn;
using bridge::Std;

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

ClassDefinition Inert(const char* name, uint32_t dataSize, void (*ctor)(HostObject), PropertyDefinition* props,
                      uint32_t propCount, MethodDefinition* methods, uint32_t methodCount, EventDefinition* events,
                      uint32_t eventCount) {
    return ClassDefinition{rbsdk::kClassRecordVersion, name, nullptr, dataSize, 0, ctor, nullptr,
                           props, propCount, methods, methodCount, events, eventCount, nullptr, 0, nullptr,
                           nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0};
}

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
    {nullptr, "LastErrorCode", "LastErrorCode as Integer", Fn(&GetListenerError), Fn(&SetListenerError), 0, 0},
    {nullptr, "LocalAddress", "LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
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
ClassDefinition gADSPListenerClass =
    Inert("ADSPListenerZPX", sizeof(ErrorCodeData), &ADSPListener_Constructor, gListenerProperties,
          std::size(gListenerProperties), gListenerMethods, std::size(gListenerMethods), gListenerEvents,
          std::size(gListenerEvents));

// ADSPEndpointZPX
struct ADSPEndpointData {
    bool useOrderlyRelease;
    int32_t lastErrorCode;
};
extern ClassDefinition gADSPEndpointClass;
void ADSPEndpoint_Constructor(HostObject o) { *bridge::InstanceData<ADSPEndpointData>(gADSPEndpointClass, o) = {}; }

PropertyDefinition gEndpointProperties[] = {
    {nullptr, "NBPAddress", "NBPAddress as NBPAddressZPX", Fn(&NoObject), Fn(&IgnoreObject), 0, 0},
    {nullptr, "DDPAddress", "DDPAddress as DDPAddressZPX", Fn(&NoObject), Fn(&IgnoreObject), 0, 0},
    {nullptr, "LocalAddress", "LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
    {nullptr, "RemoteAddress", "RemoteAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
    {nullptr, "Lookahead", "Lookahead as String", Fn(&NoString), nullptr, 0, 0},
    {nullptr, "UseOrderlyRelease", "UseOrderlyRelease as Boolean", Std(), Std(),
     offsetof(ADSPEndpointData, useOrderlyRelease), 0},
    {nullptr, "LastErrorCode", "LastErrorCode as Integer", Std(), Std(), offsetof(ADSPEndpointData, lastErrorCode), 0},
    {nullptr, "InputBufferCapacity", "InputBufferCapacity as Integer", Fn(&Zero), Fn(&IgnoreInteger), 0, 0},
    {nullptr, "InputBufferSize", "InputBufferSize as Integer", Fn(&Zero), Fn(&IgnoreInteger), 1, 0},
    {nullptr, "InputBufferAvailable", "InputBufferAvailable as Integer", Fn(&Zero), Fn(&IgnoreInteger), 2, 0},
    {nullptr, "OutputBufferCapacity", "OutputBufferCapacity as Integer", Fn(&Zero), Fn(&IgnoreInteger), 3, 0},
    {nullptr, "OutputBufferSize", "OutputBufferSize as Integer", Fn(&Zero), Fn(&IgnoreInteger), 4, 0},
    {nullptr, "OutputBufferAvailable", "OutputBufferAvailable as Integer", Fn(&Zero), Fn(&IgnoreInteger), 5, 0},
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
ClassDefinition gADSPEndpointClass =
    Inert("ADSPEndpointZPX", sizeof(ADSPEndpointData), &ADSPEndpoint_Constructor, gEndpointProperties,
          std::size(gEndpointProperties), gEndpointMethods, std::size(gEndpointMethods), gEndpointEvents,
          std::size(gEndpointEvents));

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
    {nullptr, "LocalAddress", "LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
    {nullptr, "LastErrorCode", "LastErrorCode as Integer", Fn(&GetDDPError), Fn(&SetDDPError), 0, 0},
    {nullptr, "Bound", "Bound as Boolean", Fn(&False), Fn(&IgnoreBoolean), 0, 0},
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
ClassDefinition gDDPEndpointClass =
    Inert("DDPEndpointZPX", sizeof(ErrorCodeData), &DDPEndpoint_Constructor, gDDPProperties,
          std::size(gDDPProperties), gDDPMethods, std::size(gDDPMethods), gDDPEvents, std::size(gDDPEvents));

// AppleTalkBrowserZPX
struct BrowserData {
    int32_t responseCount;
    int32_t timeout;
    int32_t lastErrorCode;
};
extern ClassDefinition gBrowserClass;
void ATBrowser_Constructor(HostObject o) { *bridge::InstanceData<BrowserData>(gBrowserClass, o) = {}; }

PropertyDefinition gBrowserProperties[] = {
    {"Zones", "LocalZone", "LocalZone as String", Fn(&NoString), nullptr, 0, 0},
    {"Zones", "ZoneCount", "ZoneCount as Integer", Fn(&Zero), nullptr, 0, 0},
    {"Addresses", "AddressQuery", "AddressQuery as String", Fn(&NoString), Fn(&IgnoreString), 0, 0},
    {"Addresses", "AddressCount", "AddressCount as Integer", Fn(&Zero), nullptr, 0, 0},
    {"Addresses", "ResponseCount", "ResponseCount as Integer", Std(), Std(), offsetof(BrowserData, responseCount), 0},
    {"Addresses", "Timeout", "Timeout as Integer", Std(), Std(), offsetof(BrowserData, timeout), 0},
    {nullptr, "LastErrorCode", "LastErrorCode as Integer", Std(), Std(), offsetof(BrowserData, lastErrorCode), 0},
};
MethodDefinition gBrowserMethods[] = {
    {Fn(&DoNothing), nullptr, "StartSearch", 0},
    {Fn(&NoObjectFor), nullptr, "Address(index as Integer) as DDPNBPAddressZPX", 0},
    {Fn(&NoStringFor), nullptr, "Zone(index as Integer) as String", 0},
};
EventDefinition gBrowserEvents[] = {
    {"Open", 0}, {"Close", 0}, {"QueryComplete", 0}, {"Error(errCode as Integer)", 0},
};
ClassDefinition gBrowserClass =
    Inert("AppleTalkBrowserZPX", sizeof(BrowserData), &ATBrowser_Constructor, gBrowserProperties,
          std::size(gBrowserProperties), gBrowserMethods, std::size(gBrowserMethods), gBrowserEvents,
          std::size(gBrowserEvents));

// AppleTalkInfoZPX
void AppleTalkInfo_Constructor(HostObject) {}

PropertyDefinition gInfoProperties[] = {
    {nullptr, "LocalAddress", "LocalAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
    {nullptr, "RouterAddress", "RouterAddress as DDPAddressZPX", Fn(&NoObject), nullptr, 0, 0},
    {nullptr, "CableRange", "CableRange as Integer", Fn(&Zero), nullptr, 0, 0},
    {nullptr, "IsExtended", "IsExtended as Boolean", Fn(&False), nullptr, 0, 0},
    {nullptr, "HasRouter", "HasRouter as Boolean", Fn(&False), nullptr, 0, 0},
    {nullptr, "OneZone", "OneZone as Boolean", Fn(&False), nullptr, 0, 0},
};
ClassDefinition gInfoClass = Inert("AppleTalkInfoZPX", 0, &AppleTalkInfo_Constructor, gInfoProperties,
                                   std::size(gInfoProperties), nullptr, 0, nullptr, 0);

}  // namespace

void RegisterADSPEndpointClass() { bridge::RegisterClassRecord(&gADSPEndpointClass); }
void RegisterADSPListenerClass() { bridge::RegisterClassRecord(&gADSPListenerClass); }
void RegisterDDPEndpointClass() { bridge::RegisterClassRecord(&gDDPEndpointClass); }
void RegisterAppleTalkBrowserClass() { bridge::RegisterClassRecord(&gBrowserClass); }
void RegisterAppleTalkInfoClass() { bridge::RegisterClassRecord(&gInfoClass); }

}  // namespace tidewire
