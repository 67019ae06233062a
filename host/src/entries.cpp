// The entries the resolver serves to plug-ins. Each works on the process's
// runtime; none lets a C++ exception reach plug-in code.
#include <cstring>
#include <string>
#include <unordered_map>

#include "builtin_folderitem.h"
#include "builtin_memoryblock.h"
#include "internal.h"

namespace rbhost {

namespace {

Runtime::Impl& I() { return Runtime::current().impl(); }

// Runs host work for a plug-in; a failure becomes the neutral result.
template <typename F, typename R = std::invoke_result_t<F>>
R Guard(F f, R fallback = R{}) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

void RegisterPluginVersion(int32_t v) {
    Guard([&] {
        if (I().loading) I().loading->interfaceVersion = v;
        return 0;
    });
}
void PluginRegisterClass(ClassDefinition* d) { Guard([&] { RegisterClassFromRecord(I(), d); return 0; }); }
void PluginRegisterClassExtension(ClassExtensionDefinition* d) {
    Guard([&] { RegisterExtensionFromRecord(I(), d); return 0; });
}
void PluginRegisterMethod(MethodDefinition* d) { Guard([&] { RegisterGlobalFromRecord(I(), d); return 0; }); }

HostObject PluginNewInstance(const char* name) {
    return Guard([&]() -> HostObject {
        if (!name) return nullptr;
        ClassInfo* cls = Runtime::current().findClass(name);
        if (!cls || cls->kind == ClassKind::Interface || cls->awaitingSuper) return nullptr;
        HostObjectRecord* o = AllocateObject(cls);
        if (!o) return nullptr;
        Value self = Value::Object(Obj::Adopt(o));
        std::vector<ClassInfo*> chain;
        for (ClassInfo* c = cls; c; c = c->super) chain.push_back(c);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->construct) (*it)->construct(self);
        return Obj(self.asObj()).release();
    });
}
void REALLockObject(HostObject o) { RetainObject(o); }
void REALUnlockObject(HostObject o) { ReleaseObject(o); }
void RuntimeRaiseException(HostObject e) {
    if (!e) return;
    Guard([&] {
        Value v = Value::Object(Obj::Retain(e));
        I().pending = std::make_unique<HostException>(v, e->cls->name);
        return 0;
    });
}

HostString REALBuildString(const void* bytes, int32_t length) {
    if (length < 0) return nullptr;
    return NewHostString(bytes, length, rbsdk::kEncodingRawBytes);
}
void REALLockString(HostString s) { RetainString(s); }
void REALUnlockString(HostString s) { ReleaseString(s); }
uint32_t REALGetStringEncoding(HostString s) { return s ? s->encoding : rbsdk::kEncodingRawBytes; }
void REALSetStringEncoding(HostString s, uint32_t code) {
    if (s) s->encoding = code;
}
HostString REALConvertString(HostString s, uint32_t code) { return ConvertHostString(s, code); }
uint32_t REALGetFontEncoding(const char*) { return rbsdk::kEncodingUTF8; }

double REALGetRBVersion() { return Guard([] { return I().options.hostVersion; }); }
void REALYieldToRB() { Guard([] { Runtime::current().yield(); return 0; }); }
bool REALinRuntime() { return Guard([] { return I().options.inRuntime; }); }

HostString REALpathFromFolderItem(HostFolderItem item) {
    auto* st = BuiltinOf<FolderItemState>(item);
    return st ? NewHostString(st->path.data(), static_cast<int32_t>(st->path.size()), rbsdk::kEncodingUTF8)
              : nullptr;
}
HostFolderItem FolderItemFromPath(HostString path) {
    if (!path || path->length <= 0) return nullptr;
    Str utf8 = Str::Adopt(ConvertHostString(path, rbsdk::kEncodingUTF8));
    if (utf8.isNil()) return nullptr;
    return Guard([&] { return NewFolderItem(std::string(utf8.bytes())); });
}

HostMemoryBlock newMemoryBlock(int32_t size) { return Guard([&] { return NewMemoryBlock(size); }); }
void* memoryBlockGetPtr(HostMemoryBlock b) {
    auto* st = BuiltinOf<MemoryBlockState>(b);
    return st ? st->ptr : nullptr;
}
int32_t memoryBlockGetSize(HostMemoryBlock b) {
    auto* st = BuiltinOf<MemoryBlockState>(b);
    return st ? st->size : 0;
}
HostMemoryBlock PtrToMemoryBlock(void* p) { return Guard([&] { return WrapMemory(p); }); }

void* GetEventInstance(HostObject o, EventDefinition* ev) { return Guard([&] { return EventInstanceFor(I(), o, ev); }); }
void* GetInterfaceRoutine(HostObject o, const char* i, const char* m) {
    return Guard([&] { return InterfaceRoutineFor(I(), o, i, m); });
}
void* REALLoadGlobalMethod(const char*, const char* p) { return Guard([&] { return GlobalMethodFor(I(), p); }); }
void* REALLoadObjectMethod(HostObject o, const char* p) { return Guard([&] { return ObjectMethodFor(I(), o, p); }); }
bool REALGetPropValueInt(HostObject o, const char* name, int32_t* value) {
    if (!o || !name || !value) return false;
    return Guard([&] {
        Value v = Runtime::current().getProperty(Value::Object(Obj::Retain(o)), name);
        if (!v.isNumber() && v.type() != Type::Boolean) return false;
        *value = v.asInteger();
        return true;
    });
}

std::vector<Value>* ItemsOf(HostArray a) {
    return a ? Guard([&] { return Runtime::current().arrayItems(Value::Object(Obj::Retain(a))); }) : nullptr;
}

int32_t RuntimeUBound(HostArray a) {
    auto* items = ItemsOf(a);
    return items ? static_cast<int32_t>(items->size()) - 1 : -1;
}
int32_t RuntimeDirectReadIntArray(HostArray a, int32_t i) {
    auto* items = ItemsOf(a);
    if (!items || i < 0 || static_cast<size_t>(i) >= items->size()) return 0;
    return (*items)[i].asInteger();
}
HostObject RuntimeDirectReadObjectArray(HostArray a, int32_t i) {
    auto* items = ItemsOf(a);
    if (!items || i < 0 || static_cast<size_t>(i) >= items->size()) return nullptr;
    Obj o = (*items)[i].asObj();
    return o.release();
}

int32_t REALenterMovies() { return 1; }

const std::unordered_map<std::string, void*>& EntryTable() {
    static const std::unordered_map<std::string, void*> table = {
        {"RegisterPluginVersion", reinterpret_cast<void*>(&RegisterPluginVersion)},
        {"PluginRegisterClass", reinterpret_cast<void*>(&PluginRegisterClass)},
        {"PluginRegisterClassExtension", reinterpret_cast<void*>(&PluginRegisterClassExtension)},
        {"PluginRegisterMethod", reinterpret_cast<void*>(&PluginRegisterMethod)},
        {"PluginNewInstance", reinterpret_cast<void*>(&PluginNewInstance)},
        {"REALLockObject", reinterpret_cast<void*>(&REALLockObject)},
        {"REALUnlockObject", reinterpret_cast<void*>(&REALUnlockObject)},
        {"RuntimeRaiseException", reinterpret_cast<void*>(&RuntimeRaiseException)},
        {"REALBuildString", reinterpret_cast<void*>(&REALBuildString)},
        {"REALLockString", reinterpret_cast<void*>(&REALLockString)},
        {"REALUnlockString", reinterpret_cast<void*>(&REALUnlockString)},
        {"REALGetStringEncoding", reinterpret_cast<void*>(&REALGetStringEncoding)},
        {"REALSetStringEncoding", reinterpret_cast<void*>(&REALSetStringEncoding)},
        {"REALConvertString", reinterpret_cast<void*>(&REALConvertString)},
        {"REALGetFontEncoding", reinterpret_cast<void*>(&REALGetFontEncoding)},
        {"REALGetRBVersion", reinterpret_cast<void*>(&REALGetRBVersion)},
        {"REALYieldToRB", reinterpret_cast<void*>(&REALYieldToRB)},
        {"REALinRuntime", reinterpret_cast<void*>(&REALinRuntime)},
        {"REALpathFromFolderItem", reinterpret_cast<void*>(&REALpathFromFolderItem)},
        {"FolderItemFromPath", reinterpret_cast<void*>(&FolderItemFromPath)},
        {"newMemoryBlock", reinterpret_cast<void*>(&newMemoryBlock)},
        {"memoryBlockGetPtr", reinterpret_cast<void*>(&memoryBlockGetPtr)},
        {"memoryBlockGetSize", reinterpret_cast<void*>(&memoryBlockGetSize)},
        {"PtrToMemoryBlock", reinterpret_cast<void*>(&PtrToMemoryBlock)},
        {"GetEventInstance", reinterpret_cast<void*>(&GetEventInstance)},
        {"GetInterfaceRoutine", reinterpret_cast<void*>(&GetInterfaceRoutine)},
        {"REALLoadGlobalMethod", reinterpret_cast<void*>(&REALLoadGlobalMethod)},
        {"REALLoadObjectMethod", reinterpret_cast<void*>(&REALLoadObjectMethod)},
        {"REALGetPropValueInt", reinterpret_cast<void*>(&REALGetPropValueInt)},
        {"RuntimeUBound", reinterpret_cast<void*>(&RuntimeUBound)},
        {"RuntimeDirectReadIntArray", reinterpret_cast<void*>(&RuntimeDirectReadIntArray)},
        {"RuntimeDirectReadObjectArray", reinterpret_cast<void*>(&RuntimeDirectReadObjectArray)},
        {"REALenterMovies", reinterpret_cast<void*>(&REALenterMovies)},
    };
    return table;
}

}  // namespace

// Entries added by the picture and movie services join this table.
void* ResolveHostEntry(const char* name) {
    if (!name) return nullptr;
    const auto& table = EntryTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

}  // namespace rbhost
