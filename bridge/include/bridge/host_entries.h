// Wrappers for the host entries. Each looks its entry up through the stored
// resolver on first use and keeps the address; an entry the host lacks is
// never called and its wrapper returns 0, nil, false or 0.0.
#pragma once
#include <cstdint>

#include "rbsdk/entries.h"

namespace bridge {

void StoreResolver(HostResolver resolver);
// Raw lookup through the stored resolver (null when none or unknown).
void* ResolveEntry(const char* name);

// Registration
void RegisterPluginVersion(int32_t version);
void PluginRegisterClass(ClassDefinition* def);
void PluginRegisterClassExtension(ClassExtensionDefinition* def);
void PluginRegisterMethod(MethodDefinition* def);

// Objects and exceptions
HostObject PluginNewInstance(const char* className);
void REALLockObject(HostObject obj);
void REALUnlockObject(HostObject obj);
void RuntimeRaiseException(HostObject exception);

// Strings
HostString REALBuildString(const void* bytes, int32_t length);
void REALLockString(HostString s);
void REALUnlockString(HostString s);
uint32_t REALGetStringEncoding(HostString s);
void REALSetStringEncoding(HostString s, uint32_t code);
HostString REALConvertString(HostString s, uint32_t code);
uint32_t REALGetFontEncoding(const char* fontName);

// Host
double REALGetRBVersion();
void REALYieldToRB();
bool REALinRuntime();

// Folder items and memory blocks
HostString REALpathFromFolderItem(HostFolderItem item);
HostFolderItem FolderItemFromPath(HostString path);
HostMemoryBlock newMemoryBlock(int32_t size);
void* memoryBlockGetPtr(HostMemoryBlock block);
int32_t memoryBlockGetSize(HostMemoryBlock block);
HostMemoryBlock PtrToMemoryBlock(void* address);

// Host code
void* GetEventInstance(HostObject obj, EventDefinition* event);
void* GetInterfaceRoutine(HostObject obj, const char* interfaceName, const char* methodName);
void* REALLoadGlobalMethod(const char* moduleName, const char* prototype);
void* REALLoadObjectMethod(HostObject obj, const char* prototype);
bool REALGetPropValueInt(HostObject obj, const char* propName, int32_t* value);

// Arrays
int32_t RuntimeUBound(HostArray array);
int32_t RuntimeDirectReadIntArray(HostArray array, int32_t index);
HostObject RuntimeDirectReadObjectArray(HostArray array, int32_t index);

// Pictures
HostPicture newPicture(int32_t width, int32_t height, int32_t depth);
bool lockPictureDescription(HostPicture pic, PictureDescription* desc);
void unlockPictureDescription(HostPicture pic);
bool REALLockPictureDescription(HostPicture pic, PictureDescription* desc, int32_t kind);
HostPicture REALBuildPictureFromDIB(uint32_t bitmap, bool handOver);
void drawPicturePrimitive(uint32_t deviceContext, HostPicture pic, const int32_t* rect,
                          int32_t flags);
HostGraphics pluginPictureGraphicsGetter(HostPicture pic);
uint32_t REALGraphicsDC(HostGraphics g);

// Movies
int32_t REALenterMovies();
uint32_t getMovieMovie(HostMovie movie);
void REALSetMovieMovie(HostMovie movie, uint32_t qtMovie);
uint32_t getMoviePlayerController(HostObject player);

}  // namespace bridge
