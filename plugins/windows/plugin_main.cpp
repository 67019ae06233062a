// ZPXWinPlugin: Windows services on the platform layer: power events, named
// mutexes, volume information, the audio mixer, shortcut files, the console,
// the taskbar, tray icons, the folderitem, Window and Graphics extensions
// and the system functions.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/classes.h"
#include "glue/shell.h"
#include "platform/shell/com.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    windows::LoadShell();
    platform::shell::CoInitialize(nullptr);
    // Classes from the power state to the tray, the extensions, the globals.
    windows::RegisterPowerStateClass();
    windows::RegisterMutexClass();
    windows::RegisterVolumeInformationClass();
    windows::RegisterAudioMixerClass();
    windows::RegisterShortCutClass();
    windows::RegisterInternetShortcutClass();
    windows::RegisterConsoleStateClass();
    windows::RegisterConsoleClass();
    windows::RegisterTaskbarStateClass();
    windows::RegisterSystemTrayClass();
    windows::RegisterFolderItemExtension();
    windows::RegisterWindowExtension();
    windows::RegisterGraphicsExtension();
    windows::RegisterSystemFunctions();
}
