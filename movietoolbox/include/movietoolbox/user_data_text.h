// International text in user data: items such as '©nam' hold one text per
// language. The region tag of these calls is kept as the entry's language
// code (region 0, the United States, is language 0, English). Main thread
// only.
#pragma once
#include <cstdint>

#include "movietoolbox/memory.h"
#include "movietoolbox/movies.h"

extern "C" {

/// Sets the text of language `itlRegionTag` in the `index`th item of
/// `udType` (from 1; count + 1 adds an item) to the bytes of `data`,
/// replacing a text of that language already there. Errors: paramErr (bad
/// user data, nil or unknown handle, index 0 or beyond count + 1).
OSErr AddUserDataText(UserData data, Handle text, OSType udType, int32_t index, int16_t itlRegionTag);
/// Resizes `text` to the text of that language and copies it in. Errors:
/// userDataItemNotFound (no such item or language), paramErr, memFullErr.
OSErr GetUserDataText(UserData data, Handle text, OSType udType, int32_t index, int16_t itlRegionTag);
/// Removes that language's text; an item left without text goes too.
OSErr RemoveUserDataText(UserData data, OSType udType, int32_t index, int16_t itlRegionTag);

}  // extern "C"
