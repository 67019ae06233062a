// The cipher core without a host: known-answer vectors, key selection, the
// carries of stream processing and the shared CBC chaining block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/aes_block.h"
#include "core/aes_key_schedule.h"
#include "core/aes_settings.h"
#include "core/aes_stream.h"
#include "hex.h"
#include "vectors.h"

namespace {

using aes_test::FromHex;
using aes_test::ToHex;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

aes::CipherState Keyed(const std::string& key, const std::string& iv = {}) {
    aes::CipherState st{};
    aes::ClearCarries(st);
    aes::SetKey(st, Bytes(key), key.size());
    aes::SetChainingBlock(st, Bytes(iv), iv.size());
    return st;
}

std::string Feed(aes::CipherState& st, aes::Mode mode, bool encrypt, const std::string& data) {
    std::string out(aes::MaxOutput(data.size()), '\0');
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    const size_t n = encrypt ? aes::EncryptStream(st, mode, Bytes(data), data.size(), o)
                             : aes::DecryptStream(st, mode, Bytes(data), data.size(), o);
    out.resize(n);
    return out;
}

TEST(AesCore, FipsAppendixCBlocks) {
    for (const auto& v : aes_test::kFipsAppendixC) {
        SCOPED_TRACE(v.name);
        aes::CipherState st = Keyed(FromHex(v.key));
        const std::string plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        uint8_t out[16];
        aes::EncryptBlock(st.encKeys, aes::Rounds(st), Bytes(plain), out);
        EXPECT_EQ(ToHex({reinterpret_cast<char*>(out), 16}), v.cipher);
        aes::DecryptBlock(st.decKeys, aes::Rounds(st), Bytes(cipher), out);
        EXPECT_EQ(ToHex({reinterpret_cast<char*>(out), 16}), v.plain);
    }
}

TEST(AesCore, KeyExpansionEndsAsPublished) {
    // Last used word of FIPS-197 Appendix A.1, A.2, A.3.
    struct Case {
        std::string_view key;
        int keyWords, lastIndex;
        uint32_t last;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", 4, 43, 0xb6630ca6},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 6, 51, 0x01002202},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 8, 59, 0x706c631e},
    };
    for (const auto& c : cases) {
        aes::CipherState st = Keyed(FromHex(c.key));
        EXPECT_EQ(st.keyWords, c.keyWords);
        EXPECT_EQ(st.encKeys[c.lastIndex], c.last);
        EXPECT_EQ(st.directions, aes::kBothDirections);
        const int rounds = aes::Rounds(st);
        for (int i : {0, 3, 4 * rounds, 4 * rounds + 3}) EXPECT_EQ(st.decKeys[i], st.encKeys[i]);
    }
}

TEST(AesCore, Sp80038aBothDirections) {
    const std::string plain = FromHex(aes_test::kModePlain);
    const std::string iv = FromHex(aes_test::kModeIv);
    for (const auto& v : aes_test::kSp80038a) {
        SCOPED_TRACE(v.name);
        const aes::Mode mode = v.cbc ? aes::Mode::Cbc : aes::Mode::Ecb;
        aes::CipherState enc = Keyed(FromHex(v.key), iv);
        EXPECT_EQ(ToHex(Feed(enc, mode, true, plain)), v.cipher);
        aes::CipherState dec = Keyed(FromHex(v.key), iv);
        EXPECT_EQ(ToHex(Feed(dec, mode, false, FromHex(v.cipher))), ToHex(plain));
    }
}

TEST(AesCore, KeyLengthSelectsSize) {
    std::string key(40, '\0');
    for (int i = 0; i < 40; ++i) key[i] = static_cast<char>(0x31 + i);
    const struct {
        size_t length, sameAs;
        int keyWords;
    } cases[] = {{40, 32, 8}, {33, 32, 8}, {32, 32, 8}, {31, 24, 6}, {24, 24, 6},
                 {23, 16, 4}, {17, 16, 4}, {16, 16, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        aes::CipherState a = Keyed(key.substr(0, c.length));
        aes::CipherState b = Keyed(key.substr(0, c.sameAs));
        EXPECT_EQ(a.keyWords, c.keyWords);
        EXPECT_EQ(0, std::memcmp(a.encKeys, b.encKeys, sizeof a.encKeys));
        EXPECT_EQ(0, std::memcmp(a.decKeys, b.decKeys, sizeof a.decKeys));
    }
}

TEST(AesCore, ShortKeysUseTheFallbackKey) {
    const std::string zeros(16, '\0');
    aes::CipherState expected = Keyed(zeros);  // the default fallback key
    for (size_t length : {0, 1, 15}) {
        aes::CipherState st = Keyed(std::string(length, 'k'));
        EXPECT_EQ(st.keyWords, 4);
        EXPECT_EQ(0, std::memcmp(st.encKeys, expected.encKeys, sizeof st.encKeys)) << length;
    }
    aes::CipherState nilKey{};
    aes::SetKey(nilKey, nullptr, 0);
    EXPECT_EQ(0, std::memcmp(nilKey.encKeys, expected.encKeys, sizeof nilKey.encKeys));

    const std::string custom = "0123456789abcdefIGNORED";
    EXPECT_FALSE(aes::SetFallbackKey(Bytes(custom), 15));
    ASSERT_TRUE(aes::SetFallbackKey(Bytes(custom), custom.size()));
    aes::CipherState st = Keyed("short");
    aes::CipherState direct = Keyed(custom.substr(0, 16));
    EXPECT_EQ(0, std::memcmp(st.encKeys, direct.encKeys, sizeof st.encKeys));
    aes::ResetFallbackKey();
    st = Keyed("");
    EXPECT_EQ(0, std::memcmp(st.encKeys, expected.encKeys, sizeof st.encKeys));
}

TEST(AesCore, CarriesAcrossCalls) {
    aes::CipherState st = Keyed(std::string(16, 'K'));
    aes::CipherState whole = Keyed(std::string(16, 'K'));
    std::string data(32, '\0');
    for (int i = 0; i < 32; ++i) data[i] = static_cast<char>(i * 7);
    const std::string expected = Feed(whole, aes::Mode::Ecb, true, data);

    EXPECT_EQ(Feed(st, aes::Mode::Ecb, true, data.substr(0, 20)), expected.substr(0, 16));
    EXPECT_EQ(st.encCarryCount, 4);
    EXPECT_EQ(Feed(st, aes::Mode::Ecb, true, data.substr(20, 10)), "");
    EXPECT_EQ(st.encCarryCount, 14);
    EXPECT_EQ(Feed(st, aes::Mode::Ecb, true, data.substr(30, 2)), expected.substr(16, 16));
    EXPECT_EQ(st.encCarryCount, 0);
    EXPECT_EQ(st.decCarryCount, 0);
    EXPECT_EQ(Feed(st, aes::Mode::Ecb, true, ""), "");
    EXPECT_EQ(st.encCarryCount, 0);
}

TEST(AesCore, EverySplitEqualsOneCall) {
    std::string data(48, '\0');
    for (int i = 0; i < 48; ++i) data[i] = static_cast<char>(0xA5 ^ (i * 13));
    for (aes::Mode mode : {aes::Mode::Ecb, aes::Mode::Cbc}) {
        for (bool encrypt : {true, false}) {
            aes::CipherState ref = Keyed("0123456789abcdef01234567", "IV-IV-IV-IV-IV-!");
            const std::string expected = Feed(ref, mode, encrypt, data);
            ASSERT_EQ(expected.size(), 48u);
            for (size_t a = 0; a <= 48; ++a) {
                for (size_t b = a; b <= 48; ++b) {
                    aes::CipherState st = Keyed("0123456789abcdef01234567", "IV-IV-IV-IV-IV-!");
                    std::string got = Feed(st, mode, encrypt, data.substr(0, a));
                    got += Feed(st, mode, encrypt, data.substr(a, b - a));
                    got += Feed(st, mode, encrypt, data.substr(b));
                    ASSERT_EQ(got, expected) << a << "," << b;
                }
            }
        }
    }
}

TEST(AesCore, CbcDecryptAfterEncryptChainsFromLastCiphertext) {
    const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = FromHex(aes_test::kModeIv);
    const std::string plain = FromHex(aes_test::kModePlain);
    aes::CipherState st = Keyed(key, iv);
    const std::string c = Feed(st, aes::Mode::Cbc, true, plain.substr(0, 32));
    EXPECT_EQ(0, std::memcmp(st.chain, c.data() + 16, 16));
    // Decrypting block 3 of the vector's ciphertext now uses block 2 as its chain.
    const std::string cipher = FromHex(aes_test::kSp80038a[3].cipher);
    EXPECT_EQ(Feed(st, aes::Mode::Cbc, false, cipher.substr(32, 16)), plain.substr(32, 16));
}

TEST(AesCore, ShortOrMissingIvIsZero) {
    const std::string key(16, 'q');
    const std::string block = "sixteen byte blk";
    aes::CipherState ecb = Keyed(key);
    const std::string expected = Feed(ecb, aes::Mode::Ecb, true, block);
    for (const std::string& iv : {std::string(), std::string(15, 'x'), std::string(16, '\0')}) {
        aes::CipherState st = Keyed(key, iv);
        EXPECT_EQ(Feed(st, aes::Mode::Cbc, true, block), expected) << iv.size();
    }
    aes::CipherState nilIv = Keyed(key);
    aes::SetChainingBlock(nilIv, nullptr, 0);
    EXPECT_EQ(Feed(nilIv, aes::Mode::Cbc, true, block), expected);

    const std::string longIv = "0123456789abcdefXXXX";
    aes::CipherState a = Keyed(key, longIv), b = Keyed(key, longIv.substr(0, 16));
    EXPECT_EQ(Feed(a, aes::Mode::Cbc, true, block), Feed(b, aes::Mode::Cbc, true, block));
}

}  // namespace
