// Power broadcasts of the desktop model: WM_POWERBROADCAST to every top-level
// window (hidden ones too, never message-only ones) with Windows' query and
// deny sequences. By default the model asks before suspending or going to
// standby, as Windows before Vista did, so query answers can be exercised;
// the modern sequence announces without asking. Host thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/desktop/desktop.h"

namespace platform::power {

constexpr desktop::WPARAM PBT_APMQUERYSUSPEND = 0, PBT_APMQUERYSTANDBY = 1, PBT_APMQUERYSUSPENDFAILED = 2,
                          PBT_APMQUERYSTANDBYFAILED = 3, PBT_APMSUSPEND = 4, PBT_APMSTANDBY = 5,
                          PBT_APMRESUMECRITICAL = 6, PBT_APMRESUMESUSPEND = 7, PBT_APMRESUMESTANDBY = 8,
                          PBT_APMBATTERYLOW = 9, PBT_APMPOWERSTATUSCHANGE = 10, PBT_APMOEMEVENT = 11,
                          PBT_APMRESUMEAUTOMATIC = 18, PBT_POWERSETTINGCHANGE = 0x8013;
constexpr desktop::LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

enum class State { Running, Suspended, Standby };

// One broadcast; the answers in creation order.
std::vector<desktop::Answer> PowerBroadcast(desktop::WPARAM wParam, desktop::LPARAM lParam);

// Query (bit 0 of lParam: a user may be asked), then SUSPEND, or the failed
// query when any window denies. True when the request was denied.
bool RequestSuspend(bool promptUser);
bool RequestStandby(bool promptUser);
// Resume after a suspend (RESUMEAUTOMATIC, then RESUMESUSPEND with a user
// present), after standby (RESUMESTANDBY), or after a critical suspend
// nobody was asked about (RESUMECRITICAL).
void Resume();
// A suspend already under way (the real machine's, which asks nobody):
// SUSPEND without a query, whatever the sequence.
void AnnounceSuspend();
void ResumeCritical();
void BatteryLow();
void PowerStatusChange();
void OEMEvent(int32_t code);
// Modern sequence: no queries, SUSPEND at once; resume sends RESUMEAUTOMATIC
// and RESUMESUSPEND as before.
void SetModernPowerSequence(bool on);
State PowerState();
void ResetPowerForTesting();

}  // namespace platform::power
