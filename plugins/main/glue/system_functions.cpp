// The system services among the global methods: the delay, the speaker's
// volume and mute, the cursor, the double-click interval and folder items
// from FSSpec records.
#include <chrono>
#include <cstring>
#include <thread>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "core/delay.h"
#include "core/desktop.h"
#include "core/speaker_mixer.h"
#include "glue/file_location_record.h"
#include "glue/functions.h"
#include "movietoolbox/movies.h"

namespace zpxmain {

using maincore::Channel;

void DelayWithMode(double time, int32_t mode) {
    static const maincore::DelaySteps steps{
        .sleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
        .yield = [] { bridge::REALYieldToRB(); },
        .movies = [] { MoviesTask(0, 0); },
    };
    maincore::Delay(time, mode, steps);
}
void Delay(double time) { DelayWithMode(time, 0); }

void SetSoundVolume(double percent) { maincore::SetSpeakerVolume(Channel::Master, percent); }
double GetSoundVolume() { return maincore::SpeakerVolume(Channel::Master); }
void SetSoundVolumeLeft(double percent) { maincore::SetSpeakerVolume(Channel::Left, percent); }
double GetSoundVolumeLeft() { return maincore::SpeakerVolume(Channel::Left); }
void SetSoundVolumeRight(double percent) { maincore::SetSpeakerVolume(Channel::Right, percent); }
double GetSoundVolumeRight() { return maincore::SpeakerVolume(Channel::Right); }
void SetSoundMute(bool mute) { maincore::SetSpeakerMute(mute); }
bool GetSoundMute() { return maincore::SpeakerMute(); }

void ShowCursor() { maincore::ShowCursor(true); }
void HideCursor() { maincore::ShowCursor(false); }
void ObscureCursor() {}
void FlashMenuBar() {}
int32_t GetDoubleClickInterval() { return maincore::TicksFromMilliseconds(maincore::kDoubleClickMilliseconds); }

HostFolderItem NewFolderItemFSSpec(HostMemoryBlock block) {
    const auto location = FSSpecFromBlock(block);
    if (!location) return nullptr;
    char path[1024] = {};
    if (FSSpecToNativePathName(&*location, path, sizeof path - 1, 0) != 0) return nullptr;
    bridge::StringRef s(bridge::BuildHostString(path, static_cast<int32_t>(std::strlen(path)), bridge::REALGetFontEncoding("System")));
    return s ? bridge::FolderItemFromPath(s.get()) : nullptr;
}
HostFolderItem NewFolderItemFSRef(HostMemoryBlock) { return nullptr; }
HostFolderItem NewFolderItemFSRefName(HostMemoryBlock, HostString) { return nullptr; }

}  // namespace zpxmain
