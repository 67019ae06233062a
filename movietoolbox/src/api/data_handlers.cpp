// Alias records in Memory Manager handles, and data handler instances that
// hold a data reference with its extensions.
#include <algorithm>
#include <string>
#include <vector>

#include "api/engine.h"
#include "file/alias_record.h"
#include "io/atom_writer.h"
#include "movietoolbox/components.h"
#include "movietoolbox/data_references.h"
#include "movietoolbox/standard_compression.h"

using namespace mtb;

namespace {

struct DataHandlerObject {
    OSType subType = 0;
    std::vector<uint8_t> dataRef;
    std::vector<std::pair<OSType, std::vector<uint8_t>>> extensions;  // in the order first set
};

std::string PathOfLocation(const FSSpec* location, OSErr* err) {
    char path[4096];
    *err = FSSpecToNativePathName(location, path, sizeof path, 0);
    return *err ? std::string() : std::string(path);
}

OSErr MakeAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias) {
    if (!alias) return paramErr;
    *alias = nullptr;
    OSErr err = noErr;
    const std::string to = PathOfLocation(target, &err);
    const std::string from = fromFile && !err ? PathOfLocation(fromFile, &err) : std::string();
    std::vector<uint8_t> record;
    if (!err) err = BuildAliasRecord(to, from, &record);
    if (!err) err = PtrToHand(record.data(), alias, Size(record.size()));
    return err;
}

std::vector<uint8_t> HandleBytes(Handle h) {
    const Size n = GetHandleSize(h);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + n);
}

std::shared_ptr<DataHandlerObject> LookupHandler(ComponentInstance dh) {
    return handles::Find<DataHandlerObject>(dh, handles::Kind::DataHandler);
}

}  // namespace

extern "C" {

OSErr QTNewAlias(const FSSpec* target, AliasHandle* alias, Boolean) {
    const OSErr err = MakeAlias(nullptr, target, alias);
    SetError(err);
    return err;
}

OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias) {
    const OSErr err = MakeAlias(fromFile, target, alias);
    SetError(err);
    return err;
}

OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged) {
    if (wasChanged) *wasChanged = false;
    OSErr err = !target ? paramErr : !IsLiveHandle(alias) ? nilHandleErr : noErr;
    AliasInfo info;
    if (!err && !ParseAliasRecord(reinterpret_cast<const uint8_t*>(*alias), size_t(GetHandleSize(alias)), &info))
        err = paramErr;
    const std::string from = fromFile && !err ? PathOfLocation(fromFile, &err) : std::string();
    std::string path;
    bool moved = false;
    if (!err) err = ResolveAliasPath(info, from, &path, &moved);
    if (!err) err = NativePathNameToFSSpec(path.c_str(), target, 0);
    if (!err && wasChanged) *wasChanged = moved;
    SetError(err);
    return err;
}

OSErr OpenADataHandler(Handle dataRef, OSType subType, Handle, OSType, TimeBase, int32_t, ComponentInstance* dh) {
    if (dh) *dh = 0;
    OSErr err = !dh ? paramErr : !IsLiveHandle(dataRef) ? nilHandleErr : noErr;
    if (!err && subType != PointerDataHandlerSubType && subType != HandleDataHandlerSubType &&
        subType != AliasDataHandlerSubType && subType != URLDataHandlerSubType)
        err = cantFindHandler;
    if (!err) {
        auto obj = std::make_shared<DataHandlerObject>();
        obj->subType = subType;
        obj->dataRef = HandleBytes(dataRef);
        *dh = handles::Issue(handles::Kind::DataHandler, obj);
        if (!*dh) err = memFullErr;
    }
    SetError(err);
    return err;
}

ComponentResult DataHSetDataRefExtension(ComponentInstance dh, Handle extension, OSType idType) {
    auto obj = LookupHandler(dh);
    const OSErr err = !obj ? OSErr(invalidComponentID) : !IsLiveHandle(extension) ? OSErr(nilHandleErr) : OSErr(noErr);
    if (!err) {
        std::vector<uint8_t> bytes = HandleBytes(extension);
        auto it = std::find_if(obj->extensions.begin(), obj->extensions.end(),
                               [&](const auto& e) { return e.first == idType; });
        if (it != obj->extensions.end()) it->second = std::move(bytes);
        else obj->extensions.emplace_back(idType, std::move(bytes));
    }
    SetError(err);
    return err;
}

ComponentResult DataHGetDataRef(ComponentInstance dh, Handle* dataRef) {
    if (dataRef) *dataRef = nullptr;
    auto obj = LookupHandler(dh);
    OSErr err = !obj ? OSErr(invalidComponentID) : !dataRef ? OSErr(paramErr) : OSErr(noErr);
    if (!err) {
        std::vector<uint8_t> bytes = obj->dataRef;
        for (const auto& [type, ext] : obj->extensions) AppendAtom(bytes, type, ext);
        err = bytes.size() > size_t(INT32_MAX) ? OSErr(memFullErr) : OSErr(PtrToHand(bytes.data(), dataRef, Size(bytes.size())));
    }
    SetError(err);
    return err;
}

OSErr CloseComponent(ComponentInstance instance) {
    // A registered component is not an instance: it stays.
    const bool closed = handles::Close<DataHandlerObject>(instance, handles::Kind::DataHandler) ||
                        CloseRegisteredInstance(instance) ||
                        (!IsRegisteredComponent(instance) && CloseStandardCompression(instance));
    const OSErr err = closed ? OSErr(noErr) : OSErr(invalidComponentID);
    SetError(err);
    return err;
}

}  // extern "C"
