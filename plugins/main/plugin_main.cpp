// ZPXMainPlugin: the general utilities' registration: the classes, the
// folderitem and object extensions, then the global table in its order.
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
    {Fn(Delay), nullptr, "DelayZPX(time as double)", 0},
    {Fn(DelayWithMode), nullptr, "DelayZPX(time as double, mode as integer)", 0},
    {Fn(SetSoundVolume), nullptr, "SetSoundVolumeZPX(percent as double)", 0},
    {Fn(GetSoundVolume), nullptr, "GetSoundVolumeZPX as double", 0},
    {Fn(SetSoundVolumeLeft), nullptr, "SetSoundVolumeLeftZPX(percent as double)", 0},
    {Fn(GetSoundVolumeLeft), nullptr, "GetSoundVolumeLeftZPX as double", 0},
    {Fn(SetSoundVolumeRight), nullptr, "SetSoundVolumeRightZPX(percent as double)", 0},
    {Fn(GetSoundVolumeRight), nullptr, "GetSoundVolumeRightZPX as double", 0},
    {Fn(SetSoundMute), nullptr, "SetSoundMuteZPX(mute as boolean)", 0},
    {Fn(GetSoundMute), nullptr, "GetSoundMuteZPX as boolean", 0},
    {Fn(ShowCursor), nullptr, "ShowCursorZPX", 0},
    {Fn(HideCursor), nullptr, "HideCursorZPX", 0},
    {Fn(ObscureCursor), nullptr, "ObscureCursorZPX", 0},
    {Fn(FlashMenuBar), nullptr, "FlashMenuBarZPX", 0},
    {Fn(GetDoubleClickInterval), nullptr, "GetDoubleClickIntervalZPX as integer", 0},
    {Fn(NewFolderItemFSSpec), nullptr, "NewFolderItemFSSpecZPX(fsspec as memoryblock) as FolderItem", 0},
    {Fn(NewFolderItemFSRef), nullptr, "NewFolderItemFSRefZPX(fsref as memoryblock) as FolderItem", 0},
    {Fn(NewFolderItemFSRefName), nullptr, "NewFolderItemFSRefNameZPX(fsref as memoryblock,name as string) as FolderItem", 0},
    {Fn(GetObjectMemoryAddress), nullptr, "GetObjectMemoryAddressZPX(o as object) as integer", 0},
    {Fn(GetStringMemoryAddress), nullptr, "GetStringMemoryAddressZPX(s as string) as integer", 0},
    {Fn(GetObjectLockCount), nullptr, "GetObjectLockCountZPX(o as object) as integer", 0},
    {Fn(GetStringLockCount), nullptr, "GetStringLockCountZPX(s as string) as integer", 0},
    {Fn(NewStringMemoryBlock), nullptr, "NewStringMemoryBlockZPX(data as string) as StringMemoryBlockZPX", 0},
};
static_assert(std::size(gMethods) == 42);

}  // namespace
}  // namespace zpxmain

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    using namespace zpxmain;
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    bridge::REALenterMovies();
    bridge::RegisterPluginClass(&gStdoutClass);
    bridge::RegisterPluginClass(&gStdinClass);
    bridge::RegisterPluginClass(&gStyleDataClass);
    bridge::RegisterPluginClass(&gStyleDataListClass);
    bridge::RegisterPluginClass(&gTimeZoneClass);
    bridge::RegisterClassExtensionRecord(&gFolderItemExtension);
    bridge::RegisterClassExtensionRecord(&gObjectExtension);
    bridge::RegisterPluginClass(&gStringMemoryBlockClass);
    bridge::RegisterGlobalMethods(gMethods);
}
