// TideErrorToStringZPX: the message of every error code the socket classes report.
#pragma once

namespace tidewire {

void RegisterErrorMessages();

}  // namespace tidewire
