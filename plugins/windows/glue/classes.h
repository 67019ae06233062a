// The registration steps of ZPXWinPlugin's built classes and functions.
#pragma once

namespace windows {

void RegisterShortCutClass();
void RegisterInternetShortcutClass();
void RegisterConsoleStateClass();
void RegisterConsoleClass();
void RegisterAudioMixerClass();
void RegisterMutexClass();
void RegisterVolumeInformationClass();
void RegisterFolderItemExtension();
void RegisterSystemFunctions();
void RegisterSystemTrayClass();
void RegisterPowerStateClass();
void RegisterTaskbarStateClass();
void RegisterWindowExtension();
void RegisterGraphicsExtension();

}  // namespace windows
