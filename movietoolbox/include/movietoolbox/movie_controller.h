// Movie controllers: the standard controller's state, its actions (with an
// action filter that sees each one first), its bounds, idle time and
// editing with undo.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"
#include "movietoolbox/quickdraw.h"

extern "C" {

typedef uint32_t MovieController;
typedef int32_t ComponentResult;
// The reference is 64 bits wide, so filters can carry an object's address.
typedef Boolean (*MCActionFilterWithRefConProcPtr)(MovieController mc, int16_t action, void* params, int64_t refCon);

enum : int16_t {
    mcActionIdle = 1,
    mcActionDraw = 2,
    mcActionMouseDown = 5,
    mcActionKey = 6,
    mcActionPlay = 8,
    mcActionGoToTime = 12,
    mcActionStep = 18,
    mcActionSetLooping = 21,
    mcActionGetLooping = 22,
    mcActionSetSelectionBegin = 29,
    mcActionSetSelectionDuration = 30,
    mcActionSetKeysEnabled = 32,
    mcActionGetKeysEnabled = 33,
    mcActionSetPlaySelection = 34,
    mcActionGetPlaySelection = 35,
    mcActionSetFlags = 38,
    mcActionGetFlags = 39,
    mcActionSetPlayEveryFrame = 40,
    mcActionGetPlayEveryFrame = 41,
    mcActionShowStatusString = 69,
};
enum : int32_t { mcTopLeftMovie = 1, mcNotVisible = 8 };
// Controller flags (mcActionSetFlags / mcActionGetFlags).
enum : int32_t { mcFlagSuppressStepButtons = 2 };
// Event modifiers and the key codes the standard controller answers.
enum : int32_t { shiftKey = 0x0200 };
enum : int8_t { kSpaceCharCode = 0x20, kLeftArrowCharCode = 0x1C, kRightArrowCharCode = 0x1D };
enum : OSErr { editingNotAllowed = -9995, cannotMoveAttachedController = -9999 };

// The record of mcActionShowStatusString (flags 4: the string is Latin-1).
struct QTStatusStringRecord {
    int32_t stringTypeFlags;
    char* statusString;
};

// What mcActionMouseDown and mcActionKey hand the filter: the event's kind
// (1 mouse down, 3 key down), the key code in the message, where (in the
// controller's coordinates) and the modifiers.
struct MCEventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    int16_t v, h;
    uint16_t modifiers;
};

MovieController NewMovieController(Movie movie, const Rect* movieRect, int32_t flags);
void DisposeMovieController(MovieController mc);
ComponentResult MCSetActionFilterWithRefCon(MovieController mc, MCActionFilterWithRefConProcPtr filter, int64_t refCon);
ComponentResult MCDoAction(MovieController mc, int16_t action, void* params);
Movie MCGetIndMovie(MovieController mc, int16_t index);
ComponentResult MCIsControllerAttached(MovieController mc);
ComponentResult MCSetControllerAttached(MovieController mc, Boolean attach);
ComponentResult MCGetControllerBoundsRect(MovieController mc, Rect* bounds);
ComponentResult MCMovieChanged(MovieController mc, Movie movie);
ComponentResult MCIdle(MovieController mc);
ComponentResult MCEnableEditing(MovieController mc, Boolean enabled);
// 1 when editing is on, 0 when off.
ComponentResult MCIsEditingEnabled(MovieController mc);
// Cut and copy give a new movie the caller disposes; 0 when nothing is selected.
Movie MCCut(MovieController mc);
Movie MCCopy(MovieController mc);
ComponentResult MCPaste(MovieController mc, Movie source);
ComponentResult MCClear(MovieController mc);
ComponentResult MCUndo(MovieController mc);
// The controller's place: attached, the movie's rectangle with the bar below
// it (the bar's height is taken off the bottom); detached, the bar alone.
ComponentResult MCSetControllerBoundsRect(MovieController mc, const Rect* bounds);
// The bar shows (1) or not (0); a hidden bar draws nothing and takes no clicks.
ComponentResult MCSetVisible(MovieController mc, Boolean visible);
ComponentResult MCGetVisible(MovieController mc);
// Draws the control bar into `port` (its coordinates are the controller's):
// the play button (a triangle stopped, two bars playing), the time slider
// with the selection and a thumb at the current time, and the step buttons
// unless suppressed. The filter sees mcActionDraw first.
ComponentResult MCDraw(MovieController mc, CGrafPtr port);
// A key for the controller (when keys are enabled): space plays or stops, the
// left and right arrows step a frame. 1 when the key was used, else 0.
ComponentResult MCKey(MovieController mc, int8_t key, int32_t modifiers);
// The mouse over the controller (not QuickTime API: the host tracks the
// button and calls again for each move and for the release). phase 0 down,
// 1 moved with the button held, 2 up. A press on the play button plays or
// stops, on a step button steps, on the slider goes to that time and follows
// the drag; with shift held and editing on, the drag selects from the time
// the press started at. 1 when the point is on the bar (or a drag that
// started there), else 0.
enum : int16_t { mtbMouseDown = 0, mtbMouseDrag = 1, mtbMouseUp = 2 };
ComponentResult MTBControllerMouse(MovieController mc, int16_t phase, int16_t h, int16_t v, int32_t modifiers);
// The bar's parts in the controller's coordinates (not QuickTime API), so
// hosts and tests can aim at them; false without a controller.
struct MTBControllerLayout {
    Rect bar, playButton, stepBack, stepForward, slider;  // steps empty when suppressed
    int16_t thumbH;                                        // the thumb's centre
};
Boolean MTBGetControllerLayout(MovieController mc, MTBControllerLayout* layout);
// Whether an action's parameter points at memory (a time record, a flag to
// fill, a status record) rather than being a value itself (not QuickTime API).
Boolean MTBActionTakesPointer(int16_t action);
// The last status string shown (not QuickTime API): "" when none.
const char* MTBControllerStatusString(MovieController mc);

}  // extern "C"
