// Movie controllers: the standard controller's state, its actions (with an
// action filter that sees each one first), its bounds, idle time and
// editing with undo.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

typedef uint32_t MovieController;
typedef int32_t ComponentResult;
// The reference is 64 bits wide, so filters can carry an object's address.
typedef Boolean (*MCActionFilterWithRefConProcPtr)(MovieController mc, int16_t action, void* params, int64_t refCon);

enum : int16_t {
    mcActionIdle = 1,
    mcActionDraw = 2,
    mcActionPlay = 8,
    mcActionGoToTime = 12,
    mcActionStep = 18,
    mcActionSetSelectionBegin = 29,
    mcActionSetSelectionDuration = 30,
    mcActionSetKeysEnabled = 32,
    mcActionGetKeysEnabled = 33,
    mcActionSetPlaySelection = 34,
    mcActionGetPlaySelection = 35,
    mcActionSetPlayEveryFrame = 40,
    mcActionGetPlayEveryFrame = 41,
    mcActionSetLooping = 43,
    mcActionGetLooping = 44,
    mcActionShowStatusString = 69,
};
enum : int32_t { mcTopLeftMovie = 1, mcNotVisible = 8 };
enum : OSErr { editingNotAllowed = -9995, cannotMoveAttachedController = -9999 };

// The record of mcActionShowStatusString (flags 4: the string is Latin-1).
struct QTStatusStringRecord {
    int32_t stringTypeFlags;
    char* statusString;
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
// Whether an action's parameter points at memory (a time record, a flag to
// fill, a status record) rather than being a value itself (not QuickTime API).
Boolean MTBActionTakesPointer(int16_t action);
// The last status string shown (not QuickTime API): "" when none.
const char* MTBControllerStatusString(MovieController mc);

}  // extern "C"
