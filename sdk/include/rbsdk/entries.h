// Signatures of the host entries a plug-in can resolve by name. The host
// serves these names through the resolver; the bridge wraps each one.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"
#include "rbsdk/values.h"

extern "C" {

// Registration.
using RegisterPluginVersionFn = void (*)(int32_t version);
using PluginRegisterClassFn = void (*)(ClassDefinition* def);
using PluginRegisterClassExtensionFn = void (*)(ClassExtensionDefinition* def);
using PluginRegisterMethodFn = void (*)(MethodDefinition* def);

// Objects. PluginNewInstance returns a new object holding one reference.
using PluginNewInstanceFn = HostObject (*)(const char* className);
using REALLockObjectFn = void (*)(HostObject obj);
using REALUnlockObjectFn = void (*)(HostObject obj);
using RuntimeRaiseExceptionFn = void (*)(HostObject exception);

// Strings. REALBuildString and REALConvertString return a new string holding
// one reference (its code is 0xFFFF after REALBuildString). REALBuildString
// with null bytes makes a zero-filled string of that length for the caller
// to write into; a negative length gives nil.
using REALBuildStringFn = HostString (*)(const void* bytes, int32_t length);
using REALLockStringFn = void (*)(HostString s);
using REALUnlockStringFn = void (*)(HostString s);
using REALGetStringEncodingFn = uint32_t (*)(HostString s);
using REALSetStringEncodingFn = void (*)(HostString s, uint32_t code);
using REALConvertStringFn = HostString (*)(HostString s, uint32_t code);
using REALGetFontEncodingFn = uint32_t (*)(const char* fontName);

// Host.
using REALGetRBVersionFn = double (*)();
using REALYieldToRBFn = void (*)();
using REALinRuntimeFn = bool (*)();

// Folder items. Both return a new held value or null.
using REALpathFromFolderItemFn = HostString (*)(HostFolderItem item);
using FolderItemFromPathFn = HostFolderItem (*)(HostString path);

// Memory blocks. PtrToMemoryBlock wraps memory it does not own (size -1).
using newMemoryBlockFn = HostMemoryBlock (*)(int32_t size);
using memoryBlockGetPtrFn = void* (*)(HostMemoryBlock block);
using memoryBlockGetSizeFn = int32_t (*)(HostMemoryBlock block);
using PtrToMemoryBlockFn = HostMemoryBlock (*)(void* address);

// Calls into host code. The returned addresses are functions of the host
// whose C signature follows the declaration (object first for events,
// interface routines and object methods); null when host code has none.
using GetEventInstanceFn = void* (*)(HostObject obj, EventDefinition* event);
using GetInterfaceRoutineFn = void* (*)(HostObject obj, const char* interfaceName,
                                        const char* methodName);
using REALLoadGlobalMethodFn = void* (*)(const char* moduleName, const char* prototype);
using REALLoadObjectMethodFn = void* (*)(HostObject obj, const char* prototype);
using REALGetPropValueIntFn = bool (*)(HostObject obj, const char* propName, int32_t* value);

// Arrays. RuntimeDirectReadObjectArray returns a held reference (or null).
using RuntimeUBoundFn = int32_t (*)(HostArray array);
using RuntimeDirectReadIntArrayFn = int32_t (*)(HostArray array, int32_t index);
using RuntimeDirectReadObjectArrayFn = HostObject (*)(HostArray array, int32_t index);

}  // extern "C"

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
using newPictureFn = HostPicture (*)(int32_t width, int32_t height, int32_t depth);
using lockPictureDescriptionFn = bool (*)(HostPicture pic, PictureDescription* desc);
using unlockPictureDescriptionFn = void (*)(HostPicture pic);
using REALLockPictureDescriptionFn = bool (*)(HostPicture pic, PictureDescription* desc,
                                              int32_t kind);
// Hands the bitmap (a platform/gdi handle) to the host; returns a new held picture.
using REALBuildPictureFromDIBFn = HostPicture (*)(uint32_t bitmap, bool handOver);
using drawPicturePrimitiveFn = void (*)(uint32_t deviceContext, HostPicture pic,
                                        const int32_t* rect, int32_t flags);
using pluginPictureGraphicsGetterFn = HostGraphics (*)(HostPicture pic);
using REALGraphicsDCFn = uint32_t (*)(HostGraphics g);

// Movies. Movie and controller values are 32-bit movietoolbox handles.
using REALenterMoviesFn = int32_t (*)();
using getMovieMovieFn = uint32_t (*)(HostMovie movie);
using REALSetMovieMovieFn = void (*)(HostMovie movie, uint32_t qtMovie);
using getMoviePlayerControllerFn = uint32_t (*)(HostObject player);

// The one export of every plug-in.
void REALPluginMain(HostResolver resolver);
using REALPluginMainFn = void (*)(HostResolver resolver);

}  // extern "C"
