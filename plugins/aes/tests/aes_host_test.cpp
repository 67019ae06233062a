// AES_ECB and AES_CBC as host code uses them: created and called through the
// host runtime, checked against published vectors and OpenSSL.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hex.h"
#include "openssl_oracle.h"
#include "rbtest/build_paths.h"
#include "rbtest/host_runtime.h"
#include "vectors.h"

namespace {

using aes_test::FromHex;
using aes_test::ToHex;
using rbhost::Value;

// Built twice: on the deliverable (the engine its processor offers) and on the
// same library built with the table form only.
rbhost::Runtime& Host() {
#ifdef AES_TEST_TABLE_FORM
    static rbhost::Runtime& rt = rbtest::SharedRuntime(
        {.options = {.pluginDir = rbtest::TestPluginDir()}, .plugins = {"PellumAESTableForm"}});
#else
    static rbhost::Runtime& rt = rbtest::SharedRuntime({.plugins = {"PellumAES"}});
#endif
    return rt;
}

Value Bytes(const std::string& s) { return Value::Bytes(s); }
Value NilString() { return Value::String(rbhost::Str()); }

Value Ecb(const Value& key) { return Host().newObject("AES_ECB", {key}); }
Value Cbc(const Value& key) { return Host().newObject("AES_CBC", {key}); }
Value Cbc(const Value& key, const Value& iv) { return Host().newObject("AES_CBC", {key, iv}); }
Value Ecb(const std::string& key) { return Ecb(Bytes(key)); }
Value Cbc(const std::string& key, const std::string& iv) { return Cbc(Bytes(key), Bytes(iv)); }

std::string Call(const Value& obj, const char* method, const Value& data) {
    Value r = Host().callMethod(obj, method, {data});
    EXPECT_EQ(r.type(), rbhost::Type::String);
    EXPECT_FALSE(r.asStr().isNil()) << method;
    return std::string(r.bytes());
}
std::string Encrypt(const Value& obj, const std::string& data) { return Call(obj, "Encrypt", Bytes(data)); }
std::string Decrypt(const Value& obj, const std::string& data) { return Call(obj, "Decrypt", Bytes(data)); }
std::string Finish(const Value& obj, const char* method) {
    return std::string(Host().callMethod(obj, method).bytes());
}

std::string Pattern(size_t n, int seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed * 31 + i * 7);
    return s;
}

TEST(AesHost, FipsAppendixC) {
    for (const auto& v : aes_test::kFipsAppendixC) {
        SCOPED_TRACE(v.name);
        Value e = Ecb(FromHex(v.key));
        EXPECT_EQ(ToHex(Encrypt(e, FromHex(v.plain))), v.cipher);
        EXPECT_EQ(ToHex(Decrypt(e, FromHex(v.cipher))), v.plain);
    }
}

TEST(AesHost, Sp80038aBothClassesBothDirections) {
    const std::string plain = FromHex(aes_test::kModePlain);
    const std::string iv = FromHex(aes_test::kModeIv);
    for (const auto& v : aes_test::kSp80038a) {
        SCOPED_TRACE(v.name);
        const std::string key = FromHex(v.key);
        Value enc = v.cbc ? Cbc(key, iv) : Ecb(key);
        Value dec = v.cbc ? Cbc(key, iv) : Ecb(key);
        EXPECT_EQ(ToHex(Encrypt(enc, plain)), v.cipher);
        EXPECT_EQ(ToHex(Decrypt(dec, FromHex(v.cipher))), ToHex(plain));
    }
}

TEST(AesHost, AgreesWithOpenSslOnRandomInput) {
    constexpr size_t kKeySizes[] = {16, 24, 32};
    std::mt19937 rng(41);
    for (int round = 0; round < 120; ++round) {
        const size_t keyBytes = kKeySizes[round % 3];
        const bool cbc = (round / 3) % 2;
        const std::string key = aes_test::RandomBytes(rng, keyBytes);
        const std::string iv = aes_test::RandomBytes(rng, 16);
        const std::string data = aes_test::RandomBytes(rng, 16 * (rng() % 300));
        SCOPED_TRACE(testing::Message() << keyBytes << (cbc ? " CBC " : " ECB ") << data.size());
        for (bool encrypt : {true, false}) {
            Value obj = cbc ? Cbc(key, iv) : Ecb(key);
            std::string got;
            for (size_t at = 0; at < data.size();) {
                const size_t piece = std::min<size_t>(data.size() - at, rng() % 100);
                got += encrypt ? Encrypt(obj, data.substr(at, piece))
                               : Decrypt(obj, data.substr(at, piece));
                at += piece;
            }
            EXPECT_EQ(got, aes_test::OpenSsl(cbc, encrypt, key, iv, data));
            EXPECT_EQ(Finish(obj, encrypt ? "FinishEncrypt" : "FinishDecrypt"), "");
        }
    }
}

TEST(AesHost, EverySplitEqualsOneCall) {
    const std::string key = "0123456789abcdef";
    const std::string iv = "fedcba9876543210";
    const std::string data = Pattern(48);
    for (bool cbc : {false, true}) {
        for (bool encrypt : {true, false}) {
            auto fresh = [&] { return cbc ? Cbc(key, iv) : Ecb(key); };
            auto run = [&](const Value& o, const std::string& d) {
                return encrypt ? Encrypt(o, d) : Decrypt(o, d);
            };
            const std::string whole = run(fresh(), data);
            ASSERT_EQ(whole.size(), 48u);
            for (size_t a = 0; a <= 48; ++a) {
                for (size_t b = a; b <= 48; ++b) {
                    Value o = fresh();
                    std::string got = run(o, data.substr(0, a));
                    got += run(o, data.substr(a, b - a));
                    got += run(o, data.substr(b));
                    ASSERT_EQ(got, whole) << cbc << encrypt << " " << a << "," << b;
                }
            }
        }
    }
}

TEST(AesHost, CarryCases) {
    const std::string key(16, 'k');
    const std::string data = Pattern(32);
    const std::string blocks = Encrypt(Ecb(key), data);

    Value e = Ecb(key);
    EXPECT_EQ(Encrypt(e, data.substr(0, 20)), blocks.substr(0, 16));
    EXPECT_EQ(Finish(e, "FinishEncrypt"), data.substr(16, 4));
    EXPECT_EQ(Encrypt(e, data.substr(20, 10)), "");
    EXPECT_EQ(Finish(e, "FinishEncrypt"), data.substr(16, 14));
    EXPECT_EQ(Encrypt(e, data.substr(30, 2)), blocks.substr(16, 16));
    EXPECT_EQ(Finish(e, "FinishEncrypt"), "");

    // Finish hands back the plaintext carry and keeps it.
    Value f = Ecb(key);
    EXPECT_EQ(Encrypt(f, data.substr(0, 4)), "");
    EXPECT_EQ(Finish(f, "FinishEncrypt"), data.substr(0, 4));
    EXPECT_EQ(Finish(f, "FinishEncrypt"), data.substr(0, 4));
    EXPECT_EQ(Encrypt(f, data.substr(4, 12)), blocks.substr(0, 16));

    // The two directions carry separately.
    Value g = Ecb(key);
    EXPECT_EQ(Decrypt(g, blocks.substr(0, 5)), "");
    EXPECT_EQ(Encrypt(g, data.substr(0, 3)), "");
    EXPECT_EQ(Finish(g, "FinishDecrypt"), blocks.substr(0, 5));
    EXPECT_EQ(Finish(g, "FinishEncrypt"), data.substr(0, 3));
    EXPECT_EQ(Decrypt(g, blocks.substr(5, 11)), data.substr(0, 16));

    EXPECT_EQ(Encrypt(e, ""), "");
    EXPECT_EQ(Call(e, "Encrypt", NilString()), "");
    EXPECT_EQ(Host().callMethod(e, "PaddingBlockSize").asInteger(), 16);
}

TEST(AesHost, SecondConstructorKeepsTheCarries) {
    const std::string first(16, '1'), second(24, '2');
    const std::string data = Pattern(16);
    for (bool cbc : {false, true}) {
        Value o = cbc ? Cbc(first, std::string(16, 'v')) : Ecb(first);
        EXPECT_EQ(Encrypt(o, data.substr(0, 4)), "");
        EXPECT_EQ(Decrypt(o, data.substr(0, 7)), "");
        Host().callMethod(o, "Constructor", {Bytes(second)});
        EXPECT_EQ(Finish(o, "FinishEncrypt"), data.substr(0, 4));
        EXPECT_EQ(Finish(o, "FinishDecrypt"), data.substr(0, 7));
        // The new key (and, for CBC, the zero IV of the one-argument Constructor).
        EXPECT_EQ(Encrypt(o, data.substr(4)), Encrypt(Ecb(second), data)) << cbc;
    }
}

TEST(AesHost, CbcDecryptAfterEncryptChainsFromLastCiphertext) {
    const std::string key = FromHex(aes_test::kSp80038a[3].key);
    const std::string plain = FromHex(aes_test::kModePlain);
    const std::string cipher = FromHex(aes_test::kSp80038a[3].cipher);
    Value o = Cbc(key, FromHex(aes_test::kModeIv));
    EXPECT_EQ(Encrypt(o, plain.substr(0, 32)), cipher.substr(0, 32));
    EXPECT_EQ(Decrypt(o, cipher.substr(32, 32)), plain.substr(32, 32));
    // ... and Encrypt goes on from the last ciphertext block Decrypt read.
    Value p = Cbc(key, cipher.substr(48, 16));
    EXPECT_EQ(Encrypt(o, plain.substr(0, 16)), Encrypt(p, plain.substr(0, 16)));
}

TEST(AesHost, KeyLengths) {
    std::string key(40, '\0');
    for (int i = 0; i < 40; ++i) key[i] = static_cast<char>(0x80 + i * 3);
    const std::string block = Pattern(16, 5);
    const struct {
        size_t given, used;
    } cases[] = {{40, 32}, {32, 32}, {31, 24}, {24, 24}, {23, 16}, {16, 16}};
    for (const auto& c : cases) {
        const std::string expected = aes_test::OpenSsl(false, true, key.substr(0, c.used), {}, block);
        EXPECT_EQ(Encrypt(Ecb(key.substr(0, c.given)), block), expected) << c.given;
    }
}

TEST(AesHost, ShortNilAndEmptyKeysUseTheFallbackKey) {
    const std::string block = Pattern(32, 9);
    const std::string zeroKey(16, '\0');  // the documented default
    const std::string expected = aes_test::OpenSsl(false, true, zeroKey, {}, block);
    for (const Value& key : {Bytes(std::string(15, 'x')), Bytes(""), NilString()})
        EXPECT_EQ(Encrypt(Ecb(key), block), expected);

    const std::string custom = "a fallback key of more than sixteen bytes";
    EXPECT_FALSE(Host().callGlobal("AES_SetFallbackKey", {Bytes("too short")}).asBoolean());
    EXPECT_FALSE(Host().callGlobal("AES_SetFallbackKey", {NilString()}).asBoolean());
    EXPECT_EQ(Encrypt(Ecb(Bytes("")), block), expected);
    ASSERT_TRUE(Host().callGlobal("AES_SetFallbackKey", {Bytes(custom)}).asBoolean());
    const std::string withCustom = aes_test::OpenSsl(false, true, custom.substr(0, 16), {}, block);
    EXPECT_EQ(Encrypt(Ecb(Bytes("short")), block), withCustom);
    EXPECT_EQ(Encrypt(Cbc(NilString()), block), aes_test::OpenSsl(true, true, custom.substr(0, 16),
                                                                 std::string(16, '\0'), block));
    ASSERT_TRUE(Host().callGlobal("AES_SetFallbackKey", {Bytes(zeroKey)}).asBoolean());
    EXPECT_EQ(Encrypt(Ecb(Bytes("")), block), expected);
}

TEST(AesHost, ShortNilAndLongIvs) {
    const std::string key = "sixteen-byte-key";
    const std::string data = Pattern(48, 3);
    const std::string zeroIv = aes_test::OpenSsl(true, true, key, std::string(16, '\0'), data);
    EXPECT_EQ(Encrypt(Cbc(Bytes(key)), data), zeroIv);
    EXPECT_EQ(Encrypt(Cbc(Bytes(key), Bytes(std::string(15, 'i'))), data), zeroIv);
    EXPECT_EQ(Encrypt(Cbc(Bytes(key), NilString()), data), zeroIv);
    EXPECT_EQ(zeroIv.substr(0, 16), Encrypt(Ecb(key), data.substr(0, 16)));

    const std::string longIv = "0123456789abcdefGHIJ";
    EXPECT_EQ(Encrypt(Cbc(key, longIv), data),
              aes_test::OpenSsl(true, true, key, longIv.substr(0, 16), data));
}

TEST(AesHost, ResultsAreRawBytesAndObjectsImplementTheInterface) {
    Value e = Ecb(std::string(16, 'r'));
    Value r = Host().callMethod(e, "Encrypt", {Bytes(Pattern(20))});
    EXPECT_EQ(r.asStr().encoding(), rbsdk::kEncodingRawBytes);
    EXPECT_EQ(r.asStr().get()->buffer[0], 16);
    EXPECT_EQ(r.asStr().get()->buffer[17], 0);

    Host().declareInterface("IEncryptionAlgorithm",
                            {"Encrypt(data as String) as String", "Decrypt(data as String) as String",
                             "FinishEncrypt() as String", "FinishDecrypt() as String",
                             "PaddingBlockSize() as Integer"});
    EXPECT_TRUE(Host().isA(e, "IEncryptionAlgorithm"));
    EXPECT_TRUE(Host().isA(Cbc(Bytes("")), "IEncryptionAlgorithm"));
}

TEST(AesHost, LargeInputInOneCall) {
    std::mt19937 rng(7);
    const std::string key = aes_test::RandomBytes(rng, 32);
    const std::string iv = aes_test::RandomBytes(rng, 16);
    const std::string data = aes_test::RandomBytes(rng, (1 << 20) + 5);
    Value o = Cbc(key, iv);
    const std::string out = Encrypt(o, data);
    EXPECT_EQ(out, aes_test::OpenSsl(true, true, key, iv, data.substr(0, 1 << 20)));
    EXPECT_EQ(Finish(o, "FinishEncrypt"), data.substr(1 << 20));
}

}  // namespace
