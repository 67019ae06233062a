// Start-up of the socket library, the process-wide queue of event records,
// TidePollZPX and its housekeeping hooks (the error mapping of core/ comes
// with it). Peer threads only post here; every dispatcher and host handler
// runs on the host's thread inside TidePollZPX.
#pragma once
#include <cstdint>

#include "core/EventPool.h"
#include "core/MapSocketError.h"
#include "rbsdk/values.h"

namespace tidewire {

enum EventKind : int32_t {
    kTCPEndpointEvent = 0,
    kTCPListenerEvent = 1,
    kUDPEndpointEvent = 2,
    kPingEvent = 3,
    kADSPEndpointEvent = 4,
    kADSPListenerEvent = 5,
    kDDPEndpointEvent = 6,
    kAppleTalkBrowserEvent = 7,
};

// The host objects an event names: its target and the object it carries.
inline HostObject TargetOf(const TideEvent* r) { return static_cast<HostObject>(r->target); }
inline HostObject CarriedOf(const TideEvent* r) { return static_cast<HostObject>(r->objRef); }

// True once the socket library has started; the first call tries, later ones
// repeat the outcome. Host's thread.
bool StartSocketLibrary();

// A zeroed record with inUse set, or null when no record can be had: the
// poster then drops its event. Any thread.
TideEvent* AllocEventRecord();
size_t EventRecordsLeft();  // records posting can still have
void PostEvent(TideEvent* record);
void PurgeEvents(HostObject target);
void ReleaseEventRecord(TideEvent* record);

// The global method "TidePollZPX": delivers at most one queued event, then
// runs the housekeeping hooks.
void TidePollZPX();

// PluginNewInstance under the instance lock.
HostObject NewInstanceLocked(const char* className);

// The host version read once at entry, kept as single precision.
void StoreHostVersion();
float HostVersion();

// Registers the global method "TidePollZPX".
void RegisterTidePoll();

// Start-up run at the end of REALPluginMain.
void StartTidewire();

// Dispatchers of the event kinds, each in the module of its class.
void DispatchTCPEndpointEvent(TideEvent* record);
void DispatchTCPListenerEvent(TideEvent* record);
void DispatchUDPEndpointEvent(TideEvent* record);
void DispatchPingEvent(TideEvent* record);

// Housekeeping of every TidePollZPX call, in this order, with or without an
// event delivered: receive datagrams on open UDP endpoints, advance running
// pings, refill the UDP datagram pool.
void ReceiveUDPDatagrams();
void AdvancePings();
void RefillUDPDatagramPool();

}  // namespace tidewire
