// The host classes AES_ECB and AES_CBC: one set of method templates over the
// cipher core, two class records.
#include "glue/cipher_classes.h"

#include <string.h>  // explicit_bzero

#include <cstdint>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/aes_key_schedule.h"
#include "core/aes_state.h"
#include "core/aes_stream.h"
#include "glue/result_strings.h"
#include "rbsdk/records.h"

namespace pellum {
namespace {

constexpr uint32_t kMethodFlags = 4;
constexpr uint32_t kClassFlag = 4;
constexpr const char* kInterfaceName = "IEncryptionAlgorithm";

struct EcbClass {
    static ClassDefinition definition;
    static constexpr aes::Mode kMode = aes::Mode::Ecb;
};

struct CbcClass {
    static ClassDefinition definition;
    static constexpr aes::Mode kMode = aes::Mode::Cbc;
};

template <typename Cls>
aes::CipherState* StateOf(HostObject self) {
    return bridge::InstanceData<aes::CipherState>(Cls::definition, self);
}

const uint8_t* BytesOf(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Keyed at once as an empty key keys it: a subclass whose Constructor never
// calls the class's own still encrypts with the fallback key, never with a
// schedule of zeros.
template <typename Cls>
void Create(HostObject self) {
    aes::CipherState* st = StateOf<Cls>(self);
    if (!st) return;
    aes::ClearCarries(*st);
    aes::SetKey(*st, nullptr, 0);
    if constexpr (Cls::kMode == aes::Mode::Cbc) aes::SetChainingBlock(*st, nullptr, 0);
}

// Leaves no key material behind in the freed object.
template <typename Cls>
void Destroy(HostObject self) {
    if (aes::CipherState* st = StateOf<Cls>(self)) explicit_bzero(st, sizeof *st);
}

template <typename Cls>
void ConstructWithKey(HostObject self, HostString key) {
    aes::CipherState* st = StateOf<Cls>(self);
    if (!st) return;
    const std::string_view k = bridge::StringBytes(key);
    aes::SetKey(*st, BytesOf(k), k.size());
    if constexpr (Cls::kMode == aes::Mode::Cbc) aes::SetChainingBlock(*st, nullptr, 0);
}

void ConstructWithKeyAndIv(HostObject self, HostString key, HostString iv) {
    aes::CipherState* st = StateOf<CbcClass>(self);
    if (!st) return;
    const std::string_view k = bridge::StringBytes(key);
    const std::string_view v = bridge::StringBytes(iv);
    aes::SetKey(*st, BytesOf(k), k.size());
    aes::SetChainingBlock(*st, BytesOf(v), v.size());
}

template <typename Cls, bool Encrypt>
HostString Process(HostObject self, HostString data) {
    aes::CipherState* st = StateOf<Cls>(self);
    if (!st) return nullptr;
    const std::string_view in = bridge::StringBytes(data);
    HostString out = NewResultString(aes::MaxOutput(in.size()));
    if (!out) return nullptr;  // state untouched: nothing was taken from the data
    const size_t written =
        Encrypt ? aes::EncryptStream(*st, Cls::kMode, BytesOf(in), in.size(), ResultBytes(out))
                : aes::DecryptStream(*st, Cls::kMode, BytesOf(in), in.size(), ResultBytes(out));
    SetResultLength(out, written);
    return out;
}

template <typename Cls, bool Encrypt>
HostString Finish(HostObject self) {
    aes::CipherState* st = StateOf<Cls>(self);
    if (!st) return nullptr;
    const int16_t count = Encrypt ? st->encCarryCount : st->decCarryCount;
    const uint8_t* carry = Encrypt ? st->encCarry : st->decCarry;
    const size_t n = (count > 0 && count < aes::kBlockSize) ? static_cast<size_t>(count) : 0;
    return CopyToString(carry, n);
}

int32_t PaddingBlockSize(HostObject) { return aes::kBlockSize; }

using bridge::Fn;

MethodDefinition gEcbMethods[] = {
    {Fn(&ConstructWithKey<EcbClass>), nullptr, "Constructor(key as String)", kMethodFlags},
    {Fn(&Process<EcbClass, true>), nullptr, "Encrypt(data as String) as String", kMethodFlags},
    {Fn(&Process<EcbClass, false>), nullptr, "Decrypt(data as String) as String", kMethodFlags},
    {Fn(&Finish<EcbClass, true>), nullptr, "FinishEncrypt() as String", kMethodFlags},
    {Fn(&Finish<EcbClass, false>), nullptr, "FinishDecrypt() as String", kMethodFlags},
    {Fn(&PaddingBlockSize), nullptr, "PaddingBlockSize() as Integer", kMethodFlags},
};

MethodDefinition gCbcMethods[] = {
    {Fn(&ConstructWithKey<CbcClass>), nullptr, "Constructor(key as String)", kMethodFlags},
    {Fn(&ConstructWithKeyAndIv), nullptr, "Constructor(key as String,iv as String)",
     kMethodFlags},
    {Fn(&Process<CbcClass, true>), nullptr, "Encrypt(data as String) as String", kMethodFlags},
    {Fn(&Process<CbcClass, false>), nullptr, "Decrypt(data as String) as String", kMethodFlags},
    {Fn(&Finish<CbcClass, true>), nullptr, "FinishEncrypt() as String", kMethodFlags},
    {Fn(&Finish<CbcClass, false>), nullptr, "FinishDecrypt() as String", kMethodFlags},
    {Fn(&PaddingBlockSize), nullptr, "PaddingBlockSize() as Integer", kMethodFlags},
};

ClassDefinition EcbClass::definition = bridge::MakeClassDefinition({
    .name = "AES_ECB",
    .dataSize = sizeof(aes::CipherState),
    .constructor = &Create<EcbClass>,
    .destructor = &Destroy<EcbClass>,
    .methods = gEcbMethods,
    .interfaces = kInterfaceName,
    .flags = kClassFlag,
});

ClassDefinition CbcClass::definition = bridge::MakeClassDefinition({
    .name = "AES_CBC",
    .dataSize = sizeof(aes::CipherState),
    .constructor = &Create<CbcClass>,
    .destructor = &Destroy<CbcClass>,
    .methods = gCbcMethods,
    .interfaces = kInterfaceName,
    .flags = kClassFlag,
});

}  // namespace

void RegisterCipherClasses() {
    bridge::RegisterClassRecord(&EcbClass::definition);
    bridge::RegisterClassRecord(&CbcClass::definition);
}

}  // namespace pellum
