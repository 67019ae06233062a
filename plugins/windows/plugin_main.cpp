// ZPXWinPlugin: Windows services. Built so far: shortcut files, the audio
// mixer, the console, named mutexes, volume information, the folderitem path
// forms and the platform and administrator tests; the tray, power, taskbar
// and window members come with their services.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/Classes.h"
#include "glue/Shell.h"
#include "platform/shell/com.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, 9);
    windows::LoadShell();
    platform::shell::CoInitialize(nullptr);
    // Classes from the power state to the tray; the taskbar class takes its
    // place with its service.
    windows::RegisterPowerStateClass();
    windows::RegisterMutexClass();
    windows::RegisterVolumeInformationClass();
    windows::RegisterAudioMixerClass();
    windows::RegisterShortCutClass();
    windows::RegisterInternetShortcutClass();
    windows::RegisterConsoleStateClass();
    windows::RegisterConsoleClass();
    windows::RegisterSystemTrayClass();
    windows::RegisterFolderItemExtension();
    windows::RegisterSystemFunctions();
}
