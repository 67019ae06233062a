// Global methods through which host code changes the library's settings.
#pragma once

namespace pellum {

// Registers "AES_SetFallbackKey(key as String) as Boolean".
void RegisterSettingsMethods();

}  // namespace pellum
