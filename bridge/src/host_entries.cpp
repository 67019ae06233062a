#include "bridge/host_entries.h"

#include <type_traits>

namespace bridge {
namespace {

HostResolver gResolver = nullptr;

// One cache slot per entry: filled on the first call, kept for the process.
template <typename Fn>
class Entry {
public:
    explicit constexpr Entry(const char* name) : name_(name) {}
    Fn get() {
        if (!looked_) {
            fn_ = reinterpret_cast<Fn>(ResolveEntry(name_));
            looked_ = true;
        }
        return fn_;
    }

private:
    const char* name_;
    Fn fn_ = nullptr;
    bool looked_ = false;
};

// Calls the entry when present, else returns the neutral value of R.
template <typename Fn, typename... Args>
auto CallOr(Entry<Fn>& e, Args... args) {
    using R = decltype(e.get()(args...));
    Fn f = e.get();
    if constexpr (std::is_void_v<R>) {
        if (f) f(args...);
    } else {
        return f ? f(args...) : R{};
    }
}

}  // namespace

void StoreResolver(HostResolver resolver) { gResolver = resolver; }

void* ResolveEntry(const char* name) { return gResolver ? gResolver(name) : nullptr; }


void RegisterPluginVersion(int32_t v) { static Entry<RegisterPluginVersionFn> e{"RegisterPluginVersion"}; CallOr(e, v); }
void PluginRegisterClass(ClassDefinition* d) { static Entry<PluginRegisterClassFn> e{"PluginRegisterClass"}; CallOr(e, d); }
void PluginRegisterClassExtension(ClassExtensionDefinition* d) { static Entry<PluginRegisterClassExtensionFn> e{"PluginRegisterClassExtension"}; CallOr(e, d); }
void PluginRegisterMethod(MethodDefinition* d) { static Entry<PluginRegisterMethodFn> e{"PluginRegisterMethod"}; CallOr(e, d); }

HostObject PluginNewInstance(const char* n) { static Entry<PluginNewInstanceFn> e{"PluginNewInstance"}; return CallOr(e, n); }
void REALLockObject(HostObject o) { static Entry<REALLockObjectFn> e{"REALLockObject"}; CallOr(e, o); }
void REALUnlockObject(HostObject o) { static Entry<REALUnlockObjectFn> e{"REALUnlockObject"}; CallOr(e, o); }
void RuntimeRaiseException(HostObject o) { static Entry<RuntimeRaiseExceptionFn> e{"RuntimeRaiseException"}; CallOr(e, o); }

HostString REALBuildString(const void* b, int32_t n) { static Entry<REALBuildStringFn> e{"REALBuildString"}; return CallOr(e, b, n); }
void REALLockString(HostString s) { static Entry<REALLockStringFn> e{"REALLockString"}; CallOr(e, s); }
void REALUnlockString(HostString s) { static Entry<REALUnlockStringFn> e{"REALUnlockString"}; CallOr(e, s); }
uint32_t REALGetStringEncoding(HostString s) { static Entry<REALGetStringEncodingFn> e{"REALGetStringEncoding"}; return CallOr(e, s); }
void REALSetStringEncoding(HostString s, uint32_t c) { static Entry<REALSetStringEncodingFn> e{"REALSetStringEncoding"}; CallOr(e, s, c); }
HostString REALConvertString(HostString s, uint32_t c) { static Entry<REALConvertStringFn> e{"REALConvertString"}; return CallOr(e, s, c); }
uint32_t REALGetFontEncoding(const char* f) { static Entry<REALGetFontEncodingFn> e{"REALGetFontEncoding"}; return CallOr(e, f); }

double REALGetRBVersion() { static Entry<REALGetRBVersionFn> e{"REALGetRBVersion"}; return CallOr(e); }
void REALYieldToRB() { static Entry<REALYieldToRBFn> e{"REALYieldToRB"}; CallOr(e); }
bool REALinRuntime() { static Entry<REALinRuntimeFn> e{"REALinRuntime"}; return CallOr(e); }

HostString REALpathFromFolderItem(HostFolderItem i) { static Entry<REALpathFromFolderItemFn> e{"REALpathFromFolderItem"}; return CallOr(e, i); }
HostFolderItem FolderItemFromPath(HostString p) { static Entry<FolderItemFromPathFn> e{"FolderItemFromPath"}; return CallOr(e, p); }
HostMemoryBlock newMemoryBlock(int32_t n) { static Entry<newMemoryBlockFn> e{"newMemoryBlock"}; return CallOr(e, n); }
void* memoryBlockGetPtr(HostMemoryBlock b) { static Entry<memoryBlockGetPtrFn> e{"memoryBlockGetPtr"}; return CallOr(e, b); }
int32_t memoryBlockGetSize(HostMemoryBlock b) { static Entry<memoryBlockGetSizeFn> e{"memoryBlockGetSize"}; return CallOr(e, b); }
HostMemoryBlock PtrToMemoryBlock(void* p) { static Entry<PtrToMemoryBlockFn> e{"PtrToMemoryBlock"}; return CallOr(e, p); }

void* GetEventInstance(HostObject o, EventDefinition* ev) { static Entry<GetEventInstanceFn> e{"GetEventInstance"}; return CallOr(e, o, ev); }
void* GetInterfaceRoutine(HostObject o, const char* i, const char* m) { static Entry<GetInterfaceRoutineFn> e{"GetInterfaceRoutine"}; return CallOr(e, o, i, m); }
void* REALLoadGlobalMethod(const char* mod, const char* p) { static Entry<REALLoadGlobalMethodFn> e{"REALLoadGlobalMethod"}; return CallOr(e, mod, p); }
void* REALLoadObjectMethod(HostObject o, const char* p) { static Entry<REALLoadObjectMethodFn> e{"REALLoadObjectMethod"}; return CallOr(e, o, p); }
bool REALGetPropValueInt(HostObject o, const char* n, int32_t* v) { static Entry<REALGetPropValueIntFn> e{"REALGetPropValueInt"}; return CallOr(e, o, n, v); }

int32_t RuntimeUBound(HostArray a) { static Entry<RuntimeUBoundFn> e{"RuntimeUBound"}; return CallOr(e, a); }
int32_t RuntimeDirectReadIntArray(HostArray a, int32_t i) { static Entry<RuntimeDirectReadIntArrayFn> e{"RuntimeDirectReadIntArray"}; return CallOr(e, a, i); }
HostObject RuntimeDirectReadObjectArray(HostArray a, int32_t i) { static Entry<RuntimeDirectReadObjectArrayFn> e{"RuntimeDirectReadObjectArray"}; return CallOr(e, a, i); }

HostPicture newPicture(int32_t w, int32_t h, int32_t d) { static Entry<newPictureFn> e{"newPicture"}; return CallOr(e, w, h, d); }
bool lockPictureDescription(HostPicture p, PictureDescription* d) { static Entry<lockPictureDescriptionFn> e{"lockPictureDescription"}; return CallOr(e, p, d); }
void unlockPictureDescription(HostPicture p) { static Entry<unlockPictureDescriptionFn> e{"unlockPictureDescription"}; CallOr(e, p); }
bool REALLockPictureDescription(HostPicture p, PictureDescription* d, int32_t k) { static Entry<REALLockPictureDescriptionFn> e{"REALLockPictureDescription"}; return CallOr(e, p, d, k); }
HostPicture REALBuildPictureFromDIB(uint32_t b, bool h) { static Entry<REALBuildPictureFromDIBFn> e{"REALBuildPictureFromDIB"}; return CallOr(e, b, h); }
void drawPicturePrimitive(uint32_t dc, HostPicture p, const int32_t* r, int32_t f) { static Entry<drawPicturePrimitiveFn> e{"drawPicturePrimitive"}; CallOr(e, dc, p, r, f); }
HostGraphics pluginPictureGraphicsGetter(HostPicture p) { static Entry<pluginPictureGraphicsGetterFn> e{"pluginPictureGraphicsGetter"}; return CallOr(e, p); }
uint32_t REALGraphicsDC(HostGraphics g) { static Entry<REALGraphicsDCFn> e{"REALGraphicsDC"}; return CallOr(e, g); }

int32_t REALenterMovies() { static Entry<REALenterMoviesFn> e{"REALenterMovies"}; return CallOr(e); }
uint32_t getMovieMovie(HostMovie m) { static Entry<getMovieMovieFn> e{"getMovieMovie"}; return CallOr(e, m); }
void REALSetMovieMovie(HostMovie m, uint32_t q) { static Entry<REALSetMovieMovieFn> e{"REALSetMovieMovie"}; CallOr(e, m, q); }
uint32_t getMoviePlayerController(HostObject p) { static Entry<getMoviePlayerControllerFn> e{"getMoviePlayerController"}; return CallOr(e, p); }

}  // namespace bridge
