// The global methods and class records of ZPXMainPlugin, as the host calls
// and registers them.
#pragma once
#include <cstdint>

#include "rbsdk/records.h"
#include "rbsdk/values.h"

namespace zpxmain {

// Strings
int32_t GetHash32(HostString s);
int32_t GetEncodingOfString(HostString s);
void SetEncodingOfString(HostString s, int32_t encoding);
HostString StringFromOSType(int32_t code);
int32_t OSTypeFromString(HostString s);
HostString CloneString(HostString s);
HostString BitwiseXORStringBytes(HostString s, int32_t v);

// Copies between strings and memory blocks
HostMemoryBlock StringToMemoryBlock(HostString s);
HostMemoryBlock StringToMemoryBlockByReference(HostString s);
HostString MemoryBlockToString(HostMemoryBlock block);
HostString MemoryBlockToStringWithLength(HostMemoryBlock block, int32_t length);
HostMemoryBlock CloneMemoryBlock(HostMemoryBlock block);
HostMemoryBlock CloneMemoryBlockWithLength(HostMemoryBlock block, int32_t length);

// Host internals
HostObject NewInstance(HostString className);
int32_t ReturnErrPtr();
int32_t ReturnOutPtr();
int32_t ReturnInPtr();
int32_t GetObjectMemoryAddress(HostObject o);
int32_t GetStringMemoryAddress(HostString s);
int32_t GetObjectLockCount(HostObject o);
int32_t GetStringLockCount(HostString s);
HostObject NewStringMemoryBlock(HostString data);

// Styled-text data
HostObject DecompileMacStyleData(HostString text, HostString styles);
HostObject DecompileWinStyleData(HostString text, HostString styles);

// System services
void Delay(double time);
void DelayWithMode(double time, int32_t mode);
void SetSoundVolume(double percent);
double GetSoundVolume();
void SetSoundVolumeLeft(double percent);
double GetSoundVolumeLeft();
void SetSoundVolumeRight(double percent);
double GetSoundVolumeRight();
void SetSoundMute(bool mute);
bool GetSoundMute();
void ShowCursor();
void HideCursor();
void ObscureCursor();
void FlashMenuBar();
int32_t GetDoubleClickInterval();
HostFolderItem NewFolderItemFSSpec(HostMemoryBlock block);
HostFolderItem NewFolderItemFSRef(HostMemoryBlock fsref);
HostFolderItem NewFolderItemFSRefName(HostMemoryBlock fsref, HostString name);

// Class records, in the files of their classes.
extern ClassDefinition gStdoutClass;
extern ClassDefinition gStdinClass;
extern ClassDefinition gTimeZoneClass;
extern ClassExtensionDefinition gFolderItemExtension;
extern ClassDefinition gStyleDataClass;
extern ClassDefinition gStyleDataListClass;
extern ClassDefinition gStringMemoryBlockClass;
extern ClassExtensionDefinition gObjectExtension;

}  // namespace zpxmain
