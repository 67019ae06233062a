// ZPXMainPlugin: the general utilities' registration. The global table holds
// every method in its place; rows whose services are not built yet (delay,
// sound volume, cursor, double-click interval, folder items from file
// specifications) have no function and are not registered, and neither are
// the classes and the folderitem extension that wait for the same services.
#include <iterator>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/functions.h"
#include "rbsdk/records.h"

namespace zpxmain {
namespace {

using bridge::Fn;

MethodDefinition gObjectMethods[] = {
    {Fn(GetObjectLockCount), nullptr, "ReferenceCountZPX as Integer", 0},
    {Fn(GetObjectMemoryAddress), nullptr, "MemoryAddressZPX as Integer", 0},
};

}  // namespace

ClassExtensionDefinition gObjectExtension = bridge::MakeClassDefinition({.name = "object", .methods = gObjectMethods});

namespace {

constexpr void* kToCome = nullptr;

MethodDefinition gMethods[] = {
    {Fn(DecompileMacStyleData), nullptr, "DecompileMacStyleDataZPX(text as string, styles as string) as StyleDataListZPX", 0},
    {Fn(DecompileWinStyleData), nullptr, "DecompileWinStyleDataZPX(text as string, styles as string) as StyleDataListZPX", 0},
    {Fn(GetHash32), nullptr, "GetHash32ZPX(s as string) as integer", 0},
    {Fn(NewInstance), nullptr, "NewInstanceZPX(ClassName as string) as object", 0},
    {Fn(GetEncodingOfString), nullptr, "GetEncodingOfStringZPX(s as string) as integer", 0},
    {Fn(SetEncodingOfString), nullptr, "SetEncodingOfStringZPX(s as string, encoding as integer)", 0},
    {Fn(StringFromOSType), nullptr, "StringFromOSTypeZPX(int as integer) as string", 0},
    {Fn(OSTypeFromString), nullptr, "OSTypeFromStringZPX(str as string) as integer", 0},
    {Fn(StringToMemoryBlock), nullptr, "StringToMemoryBlockZPX(s as string) as memoryblock", 0},
    {Fn(StringToMemoryBlockByReference), nullptr, "StringToMemoryBlockByReferenceZPX(s as string) as memoryblock", 0},
    {Fn(MemoryBlockToString), nullptr, "MemoryBlockToStringZPX(s as memoryblock) as string", 0},
    {Fn(MemoryBlockToStringWithLength), nullptr, "MemoryBlockToStringWithLengthZPX(s as memoryblock,len as integer) as string", 0},
    {Fn(CloneString), nullptr, "CloneStringZPX(s as string) as string", 0},
    {Fn(CloneMemoryBlock), nullptr, "CloneMemoryBlockZPX(s as memoryblock) as memoryblock", 0},
    {Fn(CloneMemoryBlockWithLength), nullptr, "CloneMemoryBlockWithLengthZPX(s as memoryblock,len as integer) as memoryblock", 0},
    {Fn(ReturnErrPtr), nullptr, "ReturnErrPtrZPX as Integer", 0},
    {Fn(ReturnOutPtr), nullptr, "ReturnOutPtrZPX as Integer", 0},
    {Fn(ReturnInPtr), nullptr, "ReturnInPtrZPX as Integer", 0},
    {Fn(BitwiseXORStringBytes), nullptr, "BitwiseXORStringBytesZPX(s as string, v as integer) as string", 0},
    {kToCome, nullptr, "DelayZPX(time as double)", 0},
    {kToCome, nullptr, "DelayZPX(time as double, mode as integer)", 0},
    {kToCome, nullptr, "SetSoundVolumeZPX(percent as double)", 0},
    {kToCome, nullptr, "GetSoundVolumeZPX as double", 0},
    {kToCome, nullptr, "SetSoundVolumeLeftZPX(percent as double)", 0},
    {kToCome, nullptr, "GetSoundVolumeLeftZPX as double", 0},
    {kToCome, nullptr, "SetSoundVolumeRightZPX(percent as double)", 0},
    {kToCome, nullptr, "GetSoundVolumeRightZPX as double", 0},
    {kToCome, nullptr, "SetSoundMuteZPX(mute as boolean)", 0},
    {kToCome, nullptr, "GetSoundMuteZPX as boolean", 0},
    {kToCome, nullptr, "ShowCursorZPX", 0},
    {kToCome, nullptr, "HideCursorZPX", 0},
    {kToCome, nullptr, "ObscureCursorZPX", 0},
    {kToCome, nullptr, "FlashMenuBarZPX", 0},
    {kToCome, nullptr, "GetDoubleClickIntervalZPX as integer", 0},
    {kToCome, nullptr, "NewFolderItemFSSpecZPX(fsspec as memoryblock) as FolderItem", 0},
    {kToCome, nullptr, "NewFolderItemFSRefZPX(fsref as memoryblock) as FolderItem", 0},
    {kToCome, nullptr, "NewFolderItemFSRefNameZPX(fsref as memoryblock,name as string) as FolderItem", 0},
    {Fn(GetObjectMemoryAddress), nullptr, "GetObjectMemoryAddressZPX(o as object) as integer", 0},
    {Fn(GetStringMemoryAddress), nullptr, "GetStringMemoryAddressZPX(s as string) as integer", 0},
    {Fn(GetObjectLockCount), nullptr, "GetObjectLockCountZPX(o as object) as integer", 0},
    {Fn(GetStringLockCount), nullptr, "GetStringLockCountZPX(s as string) as integer", 0},
    {Fn(NewStringMemoryBlock), nullptr, "NewStringMemoryBlockZPX(data as string) as StringMemoryBlockZPX", 0},
};
static_assert(std::size(gMethods) == 42);

void RegisterBuiltGlobals() {
    for (MethodDefinition& m : gMethods)
        if (m.function) bridge::RegisterGlobalMethods(&m, 1);
}

}  // namespace
}  // namespace zpxmain

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    using namespace zpxmain;
    bridge::BeginPluginEntry(resolver, 9);
    bridge::REALenterMovies();
    // StdoutZPX, StdinZPX come here, TimeZoneZPX after the style classes.
    bridge::RegisterPluginClass(&gStyleDataClass);
    bridge::RegisterPluginClass(&gStyleDataListClass);
    // The folderitem extension comes here.
    bridge::RegisterClassExtensionRecord(&gObjectExtension);
    bridge::RegisterPluginClass(&gStringMemoryBlockClass);
    RegisterBuiltGlobals();
}
