// The entries the resolver serves to plug-ins. Each works on the process's
// runtime; none lets a C++ exception reach plug-in code.
#include <cstring>
#include <string>
#include <unordered_map>

#include "builtin_folderitem.h"
#include "builtin_memoryblock.h"
#include "builtin_movie.h"
#include "builtin_picture.h"
#include "builtin_desktop.h"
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

// The host's implementation of each entry it serves, under the entry's name.
struct Served {
    static void RegisterPluginVersion(int32_t v) {
        Guard([&] {
            if (I().loading) I().loading->interfaceVersion = v;
            return 0;
        });
    }
    static void PluginRegisterClass(ClassDefinition* d) { Guard([&] { RegisterClassFromRecord(I(), d); return 0; }); }
    static void PluginRegisterClassExtension(ClassExtensionDefinition* d) {
        Guard([&] { RegisterExtensionFromRecord(I(), d); return 0; });
    }
    static void PluginRegisterMethod(MethodDefinition* d) { Guard([&] { RegisterGlobalFromRecord(I(), d); return 0; }); }

    static HostObject PluginNewInstance(const char* name) {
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
    static void REALLockObject(HostObject o) { RetainObject(o); }
    static void REALUnlockObject(HostObject o) { ReleaseObject(o); }
    static void RuntimeRaiseException(HostObject e) {
        if (!e) return;
        Guard([&] {
            Value v = Value::Object(Obj::Retain(e));
            I().pending = std::make_unique<HostException>(v, e->cls->name);
            return 0;
        });
    }

    static HostString REALBuildString(const void* bytes, int32_t length) {
        if (length < 0) return nullptr;
        return NewHostString(bytes, length, rbsdk::kEncodingRawBytes);
    }
    static void REALLockString(HostString s) { HoldStringForPlugin(s); }
    static void REALUnlockString(HostString s) { ReleaseString(s); }
    static uint32_t REALGetStringEncoding(HostString s) { return s ? s->encoding : rbsdk::kEncodingRawBytes; }
    static void REALSetStringEncoding(HostString s, uint32_t code) {
        if (s) s->encoding = code;
    }
    static HostString REALConvertString(HostString s, uint32_t code) { return ConvertHostString(s, code); }
    static uint32_t REALGetFontEncoding(const char*) { return rbsdk::kEncodingUTF8; }

    static double REALGetRBVersion() { return Guard([] { return I().options.hostVersion; }); }
    static void REALYieldToRB() { Guard([] { Runtime::current().yield(); return 0; }); }
    static bool REALinRuntime() { return Guard([] { return I().options.inRuntime; }); }

    static HostString REALpathFromFolderItem(HostFolderItem item) {
        auto* st = BuiltinOf<FolderItemState>(item);
        return st ? NewHostString(st->path.data(), static_cast<int32_t>(st->path.size()), rbsdk::kEncodingUTF8)
                  : nullptr;
    }
    static HostFolderItem FolderItemFromPath(HostString path) {
        if (!path || path->length <= 0) return nullptr;
        Str utf8 = Str::Adopt(ConvertHostString(path, rbsdk::kEncodingUTF8));
        if (utf8.isNil()) return nullptr;
        return Guard([&] { return NewFolderItem(std::string(utf8.bytes())); });
    }

    static HostMemoryBlock newMemoryBlock(int32_t size) { return Guard([&] { return NewMemoryBlock(size); }); }
    static void* memoryBlockGetPtr(HostMemoryBlock b) {
        auto* st = BuiltinOf<MemoryBlockState>(b);
        return st ? st->ptr : nullptr;
    }
    static int32_t memoryBlockGetSize(HostMemoryBlock b) {
        auto* st = BuiltinOf<MemoryBlockState>(b);
        return st ? st->size : 0;
    }
    static HostMemoryBlock PtrToMemoryBlock(void* p) { return Guard([&] { return WrapMemory(p); }); }

    static void* GetEventInstance(HostObject o, EventDefinition* ev) { return Guard([&] { return EventInstanceFor(I(), o, ev); }); }
    static void* GetInterfaceRoutine(HostObject o, const char* i, const char* m) {
        return Guard([&] { return InterfaceRoutineFor(I(), o, i, m); });
    }
    static void* REALLoadGlobalMethod(const char*, const char* p) { return Guard([&] { return GlobalMethodFor(I(), p); }); }
    static void* REALLoadObjectMethod(HostObject o, const char* p) { return Guard([&] { return ObjectMethodFor(I(), o, p); }); }
    static bool REALGetPropValueInt(HostObject o, const char* name, int32_t* value) {
        if (!o || !name || !value) return false;
        return Guard([&] {
            Value v = Runtime::current().getProperty(Value::Object(Obj::Retain(o)), name);
            if (!v.isNumber() && v.type() != Type::Boolean) return false;
            *value = v.asInteger();
            return true;
        });
    }

    static std::vector<Value>* ItemsOf(HostArray a) {
        return a ? Guard([&] { return Runtime::current().arrayItems(Value::Object(Obj::Retain(a))); }) : nullptr;
    }

    static int32_t RuntimeUBound(HostArray a) {
        auto* items = ItemsOf(a);
        return items ? static_cast<int32_t>(items->size()) - 1 : -1;
    }
    static int32_t RuntimeDirectReadIntArray(HostArray a, int32_t i) {
        auto* items = ItemsOf(a);
        if (!items || i < 0 || static_cast<size_t>(i) >= items->size()) return 0;
        return (*items)[i].asInteger();
    }
    static HostObject RuntimeDirectReadObjectArray(HostArray a, int32_t i) {
        auto* items = ItemsOf(a);
        if (!items || i < 0 || static_cast<size_t>(i) >= items->size()) return nullptr;
        Obj o = (*items)[i].asObj();
        return o.release();
    }

    static HostPicture newPicture(int32_t width, int32_t height, int32_t depth) {
        return Guard([&] { return NewPicture(width, height, depth); });
    }
    static bool lockPictureDescription(HostPicture pic, PictureDescription* desc) {
        return Guard([&] { return LockPictureDescription(pic, desc, 0, true); });
    }
    static void unlockPictureDescription(HostPicture pic) { UnlockPictureDescription(pic); }
    static bool REALLockPictureDescription(HostPicture pic, PictureDescription* desc, int32_t kind) {
        return Guard([&] { return LockPictureDescription(pic, desc, kind, false); });
    }
    static HostPicture REALBuildPictureFromDIB(uint32_t bitmap, bool handOver) {
        return Guard([&] { return BuildPictureFromDIB(bitmap, handOver); });
    }

    static void drawPicturePrimitive(uint32_t dc, HostPicture pic, const int32_t* rect, int32_t flags) {
        Guard([&] { DrawPictureIntoDC(dc, pic, rect, flags); return 0; });
    }
    static HostGraphics pluginPictureGraphicsGetter(HostPicture pic) {
        return Guard([&] { return static_cast<HostGraphics>(NewPictureGraphics(pic)); });
    }
    static uint32_t REALGraphicsDC(HostGraphics g) { return GraphicsDC(g); }

    static int32_t REALenterMovies() { return MoviesEnabled() ? 1 : 0; }
    static uint32_t getMovieMovie(HostMovie movie) { return EngineMovieOf(movie); }
    static uint32_t getMoviePlayerController(HostObject player) { return PlayerControllerOf(player); }
    static void REALSetMovieMovie(HostMovie movie, uint32_t engineMovie) {
        Guard([&] { SetEngineMovie(movie, engineMovie); return 0; });
    }
};

// The host's function for an entry when Served has one of that name, else
// null; a function whose signature is not the entry's does not compile.
#define RB_SERVED(name, result, params, args)                                  \
    template <typename S>                                                      \
    void* Served_##name() {                                                    \
        if constexpr (requires { &S::name; })                                  \
            return reinterpret_cast<void*>(static_cast<::name##Fn>(&S::name)); \
        else                                                                   \
            return nullptr;                                                    \
    }
RB_HOST_ENTRIES(RB_SERVED)
#undef RB_SERVED

// Every entry of the list, served or not: a plug-in asking for one the host
// does not serve yet gets null.
const std::unordered_map<std::string, void*>& EntryTable() {
    static const std::unordered_map<std::string, void*> table = {
#define RB_ROW(name, result, params, args) {#name, Served_##name<Served>()},
        RB_HOST_ENTRIES(RB_ROW)
#undef RB_ROW
    };
    return table;
}

}  // namespace

// The resolver every plug-in receives.
void* ResolveHostEntry(const char* name) {
    if (!name) return nullptr;
    const auto& table = EntryTable();
    auto it = table.find(name);
    return it == table.end() ? ExtensionEntry(name) : it->second;
}

}  // namespace rbhost
