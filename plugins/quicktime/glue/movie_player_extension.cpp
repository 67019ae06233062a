// The "Movieplayer" extension: each method acts on the player's standard
// controller, and does nothing (giving its neutral value) without one.
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/quicktime.h"
#include "movietoolbox/movie_controller.h"

namespace quicktime {
namespace {

using bridge::Fn;

uint32_t ControllerOf(HostObject player) { return player ? bridge::getMoviePlayerController(player) : 0; }

void Step(HostObject self, int32_t count) {
    if (const uint32_t mc = ControllerOf(self)) MCDoAction(mc, mcActionStep, reinterpret_cast<void*>(intptr_t(count)));
}

void SelectAll(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    const uint32_t movie = mc ? MCGetIndMovie(mc, 0) : 0;
    if (!movie) return;
    TimeRecord r{0, GetMovieTimeScale(movie), 0};
    if (MCDoAction(mc, mcActionSetSelectionBegin, &r) != 0) return;
    r = TimeRecord{GetMovieDuration(movie), GetMovieTimeScale(movie), 0};
    MCDoAction(mc, mcActionSetSelectionDuration, &r);
}

void SelectNone(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    const uint32_t movie = mc ? MCGetIndMovie(mc, 0) : 0;
    if (!movie) return;
    TimeRecord r{0, GetMovieTimeScale(movie), 0};
    MCDoAction(mc, mcActionSetSelectionDuration, &r);
}

void Redraw(HostObject) {}

int32_t ControlbarHeight(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    if (!mc) return 0;
    const bool attached = MCIsControllerAttached(mc) == 1;
    if (attached) MCSetControllerAttached(mc, false);
    Rect r{0, 0, 0, 0};
    MCGetControllerBoundsRect(mc, &r);
    if (attached) MCSetControllerAttached(mc, true);
    return int16_t(r.bottom - r.top);
}

int32_t Paste(HostObject self, HostMovie source) {
    const uint32_t mc = ControllerOf(self);
    const uint32_t m = source ? bridge::getMovieMovie(source) : 0;
    return mc && m ? MCPaste(mc, m) : -1;
}

int32_t MovieChangedOf(HostObject self, HostMovie movie) {
    const uint32_t mc = ControllerOf(self);
    const uint32_t m = movie ? bridge::getMovieMovie(movie) : 0;
    return mc && movie ? MCMovieChanged(mc, m) : -1;
}

int32_t MovieChanged(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    return mc ? MCMovieChanged(mc, MCGetIndMovie(mc, 0)) : -1;
}

HostMovie NoMovie(HostObject) { return nullptr; }  // cut and copy give no movie to host code

int32_t Clear(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    return mc ? MCClear(mc) : -1;
}

int32_t Undo(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    return mc ? MCUndo(mc) : -1;
}

bool Editable(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    return mc && MCIsEditingEnabled(mc) == 1;
}
void SetEditable(HostObject self, bool value) {
    if (const uint32_t mc = ControllerOf(self)) MCEnableEditing(mc, value);
}

int32_t Volume(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    const uint32_t movie = mc ? MCGetIndMovie(mc, 0) : 0;
    return movie ? int32_t(int16_t(GetMovieVolume(movie))) : 0;
}
void SetVolume(HostObject self, int32_t value) {
    const uint32_t mc = ControllerOf(self);
    if (const uint32_t movie = mc ? MCGetIndMovie(mc, 0) : 0) SetMovieVolume(movie, int16_t(value & 0xFFFF));
}

int32_t ShowStatusMessage(HostObject self, HostString message) {
    const uint32_t mc = ControllerOf(self);
    if (!mc) return -1;
    std::string text(message ? bridge::StringBytes(message) : std::string_view());
    QTStatusStringRecord record{4, text.data()};
    return MCDoAction(mc, mcActionShowStatusString, &record);
}

template <int16_t Get>
bool GetFlag(HostObject self) {
    const uint32_t mc = ControllerOf(self);
    Boolean flag = 0;
    return mc && MCDoAction(mc, Get, &flag) == 0 && flag;
}
template <int16_t Set>
void SetFlag(HostObject self, bool value) {
    if (const uint32_t mc = ControllerOf(self)) MCDoAction(mc, Set, reinterpret_cast<void*>(intptr_t(value)));
}

MethodDefinition gMethods[] = {
    {Fn(&Step), nullptr, "StepZPX(value as integer)", 0},
    {Fn(&SelectAll), nullptr, "SelectAllZPX", 0},
    {Fn(&SelectNone), nullptr, "SelectNoneZPX", 0},
    {Fn(&Redraw), nullptr, "RedrawZPX", 0},
    {Fn(&ControlbarHeight), nullptr, "ControlbarHeightZPX as integer", 0},
    {Fn(&Paste), nullptr, "PasteZPX(source as movie) as integer", 0},
    {Fn(&MovieChangedOf), nullptr, "MovieChangedZPX(themovie as movie) as integer", 0},
    {Fn(&MovieChanged), nullptr, "MovieChangedZPX as integer", 0},
    {Fn(&NoMovie), nullptr, "CutZPX as movie", 0},
    {Fn(&NoMovie), nullptr, "CopyZPX as movie", 0},
    {Fn(&Clear), nullptr, "ClearZPX as integer", 0},
    {Fn(&Undo), nullptr, "UndoZPX as integer", 0},
    {Fn(&Editable), Fn(&SetEditable), "EditableZPX as boolean", 0},
    {Fn(&Volume), Fn(&SetVolume), "VolumeZPX as integer", 0},
    {Fn(&ShowStatusMessage), nullptr, "ShowStatusMessage(message as string) as integer", 0},
    {Fn(&GetFlag<mcActionGetPlaySelection>), Fn(&SetFlag<mcActionSetPlaySelection>), "PlaySelectionZPX as boolean", 0},
    {Fn(&GetFlag<mcActionGetPlayEveryFrame>), Fn(&SetFlag<mcActionSetPlayEveryFrame>), "PlayEveryFrameZPX as boolean", 0},
    {Fn(&GetFlag<mcActionGetKeysEnabled>), Fn(&SetFlag<mcActionSetKeysEnabled>), "KeysEnabledZPX as boolean", 0},
};
ClassExtensionDefinition gExtension = bridge::MakeClassDefinition({
    .name = "Movieplayer",
    .methods = gMethods,
});

}  // namespace

void RegisterMoviePlayerExtension() { bridge::RegisterClassExtensionRecord(&gExtension); }

}  // namespace quicktime
