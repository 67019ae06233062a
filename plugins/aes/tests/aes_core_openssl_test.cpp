// The cipher core against OpenSSL on random keys, IVs and data, fed in random
// pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/aes_key_schedule.h"
#include "core/aes_stream.h"
#include "openssl_oracle.h"

namespace {

std::string FeedInPieces(aes::CipherState& st, aes::Mode mode, bool encrypt,
                         const std::string& data, std::mt19937& rng) {
    std::string out;
    size_t at = 0;
    while (at < data.size()) {
        const size_t piece = std::min<size_t>(data.size() - at, rng() % 70);
        std::string buf(aes::MaxOutput(piece), '\0');
        auto* in = reinterpret_cast<const uint8_t*>(data.data() + at);
        auto* o = reinterpret_cast<uint8_t*>(buf.data());
        const size_t n = encrypt ? aes::EncryptStream(st, mode, in, piece, o)
                                 : aes::DecryptStream(st, mode, in, piece, o);
        out.append(buf.data(), n);
        at += piece;
    }
    return out;
}

TEST(AesCoreOpenSsl, RandomKeysIvsAndLengthsAgree) {
    constexpr size_t kKeySizes[] = {16, 24, 32};
    std::mt19937 rng(20240607);
    for (int round = 0; round < 300; ++round) {
        const size_t keyBytes = kKeySizes[round % 3];
        const bool cbc = (round / 3) % 2;
        const std::string key = aes_test::RandomBytes(rng, keyBytes);
        const std::string iv = aes_test::RandomBytes(rng, 16);
        const std::string data = aes_test::RandomBytes(rng, 16 * (rng() % 40));
        const aes::Mode mode = cbc ? aes::Mode::Cbc : aes::Mode::Ecb;
        SCOPED_TRACE(testing::Message() << "key " << keyBytes << " cbc " << cbc << " len "
                                        << data.size());
        for (bool encrypt : {true, false}) {
            aes::CipherState st{};
            aes::ClearCarries(st);
            aes::SetKey(st, reinterpret_cast<const uint8_t*>(key.data()), key.size());
            aes::SetChainingBlock(st, reinterpret_cast<const uint8_t*>(iv.data()), iv.size());
            EXPECT_EQ(FeedInPieces(st, mode, encrypt, data, rng),
                      aes_test::OpenSsl(cbc, encrypt, key, iv, data));
            EXPECT_EQ(st.encCarryCount + st.decCarryCount, 0);
        }
    }
}

}  // namespace
