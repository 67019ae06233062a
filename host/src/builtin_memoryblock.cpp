#include "builtin_memoryblock.h"

#include <algorithm>
#include <cstring>

#include "builtin_classes.h"
#include "known_extents.h"

namespace rbhost {
namespace {

ClassInfo* gMemoryBlockClass = nullptr;

// Plug-ins find a block's data word by searching the first 20 words of its
// record; the word must lie inside them.
constexpr size_t kSearchedRecordBytes = 20 * 4;
static_assert((sizeof(HostObjectRecord) + 15) / 16 * 16 + sizeof(uint8_t*) <= kSearchedRecordBytes,
              "a memory block's data word must lie within the first 20 words of its record");

MemoryBlockState& StateOf(const Value& self) {
    auto* st = BuiltinOf<MemoryBlockState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a MemoryBlock");
    return *st;
}

uint8_t* At(const Value& self, int64_t offset, int64_t count) {
    MemoryBlockState& st = StateOf(self);
    const int64_t limit = st.ptr ? ReachableBytes(st) : -1;
    if (!st.ptr || offset < 0 || count < 0 || (limit >= 0 && (offset > limit || count > limit - offset)))
        Runtime::current().raise("OutOfBoundsException", "offset " + std::to_string(offset) + " outside the block");
    return st.ptr + offset;
}

template <typename T>
T ReadAt(const Value& self, const Value& off) {
    T v;
    std::memcpy(&v, At(self, off.asInt64(), sizeof(T)), sizeof(T));
    if (!StateOf(self).littleEndian && sizeof(T) > 1) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
        std::memcpy(&v, b, sizeof(T));
    }
    return v;
}

template <typename T>
void WriteAt(const Value& self, const Value& off, T v) {
    if (!StateOf(self).littleEndian && sizeof(T) > 1) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
        std::memcpy(&v, b, sizeof(T));
    }
    std::memcpy(At(self, off.asInt64(), sizeof(T)), &v, sizeof(T));
}

template <typename T, typename Make>
void AddAccessor(ClassInfo* cls, const std::string& name, const std::string& type, Make make) {
    AddBuiltinMethod(
        cls, name + "(offset as Integer) as " + type,
        [make](const Value& self, std::vector<Value>& a) { return make(ReadAt<T>(self, a[0])); },
        [](const Value& self, std::vector<Value>& a) {
            const Value& v = a[1];
            if constexpr (std::is_floating_point_v<T>) WriteAt<T>(self, a[0], static_cast<T>(v.asDouble()));
            else WriteAt<T>(self, a[0], static_cast<T>(v.asInt64()));
            return Value();
        });
}

}  // namespace

void MemoryBlockState::own(int32_t n) {
    owned.assign(static_cast<size_t>(n) + 1, 0);
    ptr = owned.data();
    ownedSize = n;
}

void MemoryBlockState::resize(int32_t n) {
    owned.resize(static_cast<size_t>(n) + 1, 0);
    ptr = owned.data();
    ownedSize = n;
}

int64_t ReachableBytes(const MemoryBlockState& st) {
    if (st.size >= 0) return st.size;
    return KnownBytesFrom(st.ptr);
}

HostObjectRecord* NewMemoryBlock(int32_t size) {
    if (size < 0) return nullptr;
    HostObjectRecord* o = AllocateObject(gMemoryBlockClass);
    if (!o) return nullptr;
    static_cast<MemoryBlockState*>(o->builtin.get())->own(size);
    return o;
}

HostObjectRecord* WrapMemory(void* address) {
    if (!address) return nullptr;
    HostObjectRecord* o = AllocateObject(gMemoryBlockClass);
    if (!o) return nullptr;
    auto* st = static_cast<MemoryBlockState*>(o->builtin.get());
    st->ptr = static_cast<uint8_t*>(address);
    return o;
}

void RegisterMemoryBlockClass(Runtime::Impl& impl) {
    ClassInfo* mb = NewBuiltinClass(impl, "MemoryBlock", "Object");
    gMemoryBlockClass = mb;
    // The instance data is the data word, padded so that the record spans
    // the 20 words in which plug-ins search for it.
    mb->dataSize = static_cast<uint32_t>(std::max(sizeof(uint8_t*), kSearchedRecordBytes - mb->dataOffset));
    impl.layoutClass(mb);
    mb->initBuiltin = [](HostObjectRecord* o) {
        auto* dataWord = reinterpret_cast<uint8_t**>(InstanceBase(o) + gMemoryBlockClass->dataOffset);
        auto st = std::make_unique<MemoryBlockState>(*dataWord);
        st->own(0);
        o->builtin = std::move(st);
    };
    AddBuiltinMethod(mb, "Constructor(size as Integer)", [](const Value& self, std::vector<Value>& a) {
        int32_t n = a[0].asInteger();
        if (n < 0) Runtime::current().raise("OutOfBoundsException", "negative MemoryBlock size");
        StateOf(self).own(n);
        return Value();
    });
    AddBuiltinProperty(
        mb, "Size as Integer", [](const Value& self) { return Value::Integer(StateOf(self).size); },
        [](const Value& self, Value v) {
            MemoryBlockState& st = StateOf(self);
            int32_t n = v.asInteger();
            if (n < 0 || st.size < 0) Runtime::current().raise("OutOfBoundsException", "bad MemoryBlock size");
            st.resize(n);
        });
    AddBuiltinProperty(
        mb, "LittleEndian as Boolean", [](const Value& self) { return Value::Boolean(StateOf(self).littleEndian); },
        [](const Value& self, Value v) { StateOf(self).littleEndian = v.asBoolean(); });
    auto asInt = [](auto x) { return Value::Integer(static_cast<int32_t>(x)); };
    AddAccessor<uint8_t>(mb, "Byte", "Integer", asInt);
    AddAccessor<uint8_t>(mb, "UInt8Value", "Integer", asInt);
    AddAccessor<int16_t>(mb, "Short", "Integer", asInt);
    AddAccessor<uint16_t>(mb, "UShort", "Integer", asInt);
    AddAccessor<int32_t>(mb, "Long", "Integer", asInt);
    AddAccessor<uint32_t>(mb, "UInt32Value", "Int64", [](uint32_t x) { return Value::Int64(x); });
    AddAccessor<int64_t>(mb, "Int64Value", "Int64", [](int64_t x) { return Value::Int64(x); });
    AddAccessor<float>(mb, "SingleValue", "Single", [](float x) { return Value::Single(x); });
    AddAccessor<double>(mb, "DoubleValue", "Double", [](double x) { return Value::Double(x); });
    AddBuiltinMethod(
        mb, "StringValue(offset as Integer, length as Integer) as String",
        [](const Value& self, std::vector<Value>& a) {
            int64_t n = a[1].asInt64();
            const uint8_t* p = At(self, a[0].asInt64(), n);
            return Value::Bytes(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
        },
        [](const Value& self, std::vector<Value>& a) {
            std::string_view s = a[2].bytes();
            int64_t n = a[1].asInt64();
            uint8_t* p = At(self, a[0].asInt64(), n);
            std::memset(p, 0, static_cast<size_t>(n));
            std::memcpy(p, s.data(), std::min<size_t>(s.size(), static_cast<size_t>(n)));
            return Value();
        });
}

}  // namespace rbhost
