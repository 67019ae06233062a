// The host entries a plug-in can resolve by name, in one list. Each line of
// RB_HOST_ENTRIES is X(name, result, (parameters), (argument names)); the
// list makes the `<name>Fn` signature types here, the bridge's wrappers and
// the host's table, so a name or signature that differs between the two sides
// does not compile. Add an entry by adding its line; never reorder.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"
#include "rbsdk/values.h"

extern "C" {

// Pictures. A description names the picture's pixel store: kind 7 is a DIB
// section (handle is a bitmap handle of platform/gdi), other kinds a global
// memory block holding a packed DIB. Handles are 32-bit platform handles.
struct PictureDescription {
    int32_t kind;
    uint32_t handle;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t transparent;
};

}  // extern "C"

namespace rbsdk {
constexpr int32_t kPictureDIBSection = 7;  // handle: a DIB section's bitmap handle
constexpr int32_t kPicturePackedDIB = 1;   // handle: a global block holding a packed DIB
}  // namespace rbsdk

// Contracts the signatures do not tell:
// - PluginNewInstance, REALBuildString, REALConvertString, FolderItemFromPath,
//   REALpathFromFolderItem, newMemoryBlock, PtrToMemoryBlock, newPicture,
//   REALBuildPictureFromDIB and RuntimeDirectReadObjectArray return a new
//   reference (or nil) that the caller gives back.
// - REALBuildString makes a raw-bytes string (code 0xFFFF); null bytes give a
//   zero-filled string of that length to write into; a negative length, nil.
// - PtrToMemoryBlock wraps memory it does not own (size -1).
// - GetEventInstance, GetInterfaceRoutine, REALLoadGlobalMethod and
//   REALLoadObjectMethod return host functions whose C signature follows the
//   declaration (object first for events, interface routines and object
//   methods); null when host code has none.
// - Bitmap, device-context, movie and controller values are 32-bit handles
//   of platform/ or movietoolbox/, never addresses.
#define RB_HOST_ENTRIES(X)                                                                        \
    /* Registration */                                                                            \
    X(RegisterPluginVersion, void, (int32_t version), (version))                                  \
    X(PluginRegisterClass, void, (ClassDefinition * def), (def))                                  \
    X(PluginRegisterClassExtension, void, (ClassExtensionDefinition * def), (def))                \
    X(PluginRegisterMethod, void, (MethodDefinition * def), (def))                                \
    /* Objects and exceptions */                                                                  \
    X(PluginNewInstance, HostObject, (const char* className), (className))                        \
    X(REALLockObject, void, (HostObject obj), (obj))                                              \
    X(REALUnlockObject, void, (HostObject obj), (obj))                                            \
    X(RuntimeRaiseException, void, (HostObject exception), (exception))                           \
    /* Strings */                                                                                 \
    X(REALBuildString, HostString, (const void* bytes, int32_t length), (bytes, length))          \
    X(REALLockString, void, (HostString s), (s))                                                  \
    X(REALUnlockString, void, (HostString s), (s))                                                \
    X(REALGetStringEncoding, uint32_t, (HostString s), (s))                                       \
    X(REALSetStringEncoding, void, (HostString s, uint32_t code), (s, code))                      \
    X(REALConvertString, HostString, (HostString s, uint32_t code), (s, code))                    \
    X(REALGetFontEncoding, uint32_t, (const char* fontName), (fontName))                          \
    /* The host */                                                                                \
    X(REALGetRBVersion, double, (), ())                                                           \
    X(REALYieldToRB, void, (), ())                                                                \
    X(REALinRuntime, bool, (), ())                                                                \
    /* Folder items and memory blocks */                                                          \
    X(REALpathFromFolderItem, HostString, (HostFolderItem item), (item))                          \
    X(FolderItemFromPath, HostFolderItem, (HostString path), (path))                              \
    X(newMemoryBlock, HostMemoryBlock, (int32_t size), (size))                                    \
    X(memoryBlockGetPtr, void*, (HostMemoryBlock block), (block))                                 \
    X(memoryBlockGetSize, int32_t, (HostMemoryBlock block), (block))                              \
    X(PtrToMemoryBlock, HostMemoryBlock, (void* address), (address))                              \
    /* Host code */                                                                               \
    X(GetEventInstance, void*, (HostObject obj, EventDefinition * event), (obj, event))           \
    X(GetInterfaceRoutine, void*, (HostObject obj, const char* interfaceName, const char* methodName), \
      (obj, interfaceName, methodName))                                                           \
    X(REALLoadGlobalMethod, void*, (const char* moduleName, const char* prototype), (moduleName, prototype)) \
    X(REALLoadObjectMethod, void*, (HostObject obj, const char* prototype), (obj, prototype))     \
    X(REALGetPropValueInt, bool, (HostObject obj, const char* propName, int32_t* value),          \
      (obj, propName, value))                                                                     \
    /* Arrays */                                                                                  \
    X(RuntimeUBound, int32_t, (HostArray array), (array))                                         \
    X(RuntimeDirectReadIntArray, int32_t, (HostArray array, int32_t index), (array, index))       \
    X(RuntimeDirectReadObjectArray, HostObject, (HostArray array, int32_t index), (array, index)) \
    /* Pictures */                                                                                \
    X(newPicture, HostPicture, (int32_t width, int32_t height, int32_t depth), (width, height, depth)) \
    X(lockPictureDescription, bool, (HostPicture pic, PictureDescription * desc), (pic, desc))    \
    X(unlockPictureDescription, void, (HostPicture pic), (pic))                                   \
    X(REALLockPictureDescription, bool, (HostPicture pic, PictureDescription * desc, int32_t kind), \
      (pic, desc, kind))                                                                          \
    X(REALBuildPictureFromDIB, HostPicture, (uint32_t bitmap, bool handOver), (bitmap, handOver)) \
    X(drawPicturePrimitive, void, (uint32_t deviceContext, HostPicture pic, const int32_t* rect, int32_t flags), \
      (deviceContext, pic, rect, flags))                                                          \
    X(pluginPictureGraphicsGetter, HostGraphics, (HostPicture pic), (pic))                        \
    X(REALGraphicsDC, uint32_t, (HostGraphics g), (g))                                            \
    /* Movies */                                                                                  \
    X(REALenterMovies, int32_t, (), ())                                                           \
    X(getMovieMovie, uint32_t, (HostMovie movie), (movie))                                        \
    X(REALSetMovieMovie, void, (HostMovie movie, uint32_t qtMovie), (movie, qtMovie))             \
    X(getMoviePlayerController, uint32_t, (HostObject player), (player))

extern "C" {

#define RB_ENTRY_TYPE(name, result, params, args) using name##Fn = result(*) params;
RB_HOST_ENTRIES(RB_ENTRY_TYPE)
#undef RB_ENTRY_TYPE

// The one export of every plug-in.
void REALPluginMain(HostResolver resolver);
using REALPluginMainFn = void (*)(HostResolver resolver);

}  // extern "C"
