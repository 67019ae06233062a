// Every engine this processor runs against OpenSSL and against the table
// form: random keys, IVs, data and splits, in-place calls, and the state each
// leaves behind (chaining block, carries).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/aes_engine.h"
#include "core/aes_key_schedule.h"
#include "core/aes_stream.h"
#include "openssl_oracle.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::vector<aes::Engine> Engines() {
    std::vector<aes::Engine> all;
    for (aes::Engine e : {aes::Engine::Table, aes::Engine::AesNi, aes::Engine::Vaes})
        if (static_cast<int>(e) <= static_cast<int>(aes::DetectedEngine())) all.push_back(e);
    return all;
}

struct EngineScope {
    explicit EngineScope(aes::Engine e) { EXPECT_TRUE(aes::SelectEngine(e)); }
    ~EngineScope() { aes::UseTableCipher(false); }
};

aes::CipherState Keyed(const std::string& key, const std::string& iv) {
    aes::CipherState st{};
    aes::ClearCarries(st);
    aes::SetKey(st, Bytes(key), key.size());
    aes::SetChainingBlock(st, Bytes(iv), iv.size());
    return st;
}

// Feeds `data` in pieces of the given sizes (the last one takes the rest).
std::string Feed(aes::CipherState& st, aes::Mode mode, bool encrypt, const std::string& data,
                 const std::vector<size_t>& pieces) {
    std::string out;
    size_t at = 0;
    for (size_t i = 0; at < data.size(); ++i) {
        const size_t piece = i < pieces.size() ? std::min(pieces[i], data.size() - at) : data.size() - at;
        std::string buf(aes::MaxOutput(piece), '\0');
        auto* o = reinterpret_cast<uint8_t*>(buf.data());
        const size_t n = encrypt ? aes::EncryptStream(st, mode, Bytes(data) + at, piece, o)
                                 : aes::DecryptStream(st, mode, Bytes(data) + at, piece, o);
        out.append(buf.data(), n);
        at += piece;
    }
    return out;
}

bool SameStreamState(const aes::CipherState& a, const aes::CipherState& b) {
    return std::memcmp(a.chain, b.chain, 16) == 0 && a.encCarryCount == b.encCarryCount &&
           a.decCarryCount == b.decCarryCount && std::memcmp(a.encCarry, b.encCarry, 16) == 0 &&
           std::memcmp(a.decCarry, b.decCarry, 16) == 0;
}

std::vector<size_t> RandomPieces(std::mt19937& rng) {
    std::vector<size_t> pieces(rng() % 6);
    // Up to 40 blocks a piece: past the widest pass (16 blocks) and its tails.
    for (auto& p : pieces) p = rng() % (16 * 40 + 16);
    return pieces;
}

TEST(AesEngines, TheProcessorsEnginesAreDetected) {
    EXPECT_EQ(aes::ActiveEngine(), aes::DetectedEngine());
    aes::UseTableCipher(true);
    EXPECT_EQ(aes::ActiveEngine(), aes::Engine::Table);
    aes::UseTableCipher(false);
    EXPECT_EQ(aes::ActiveEngine(), aes::DetectedEngine());
    if (aes::DetectedEngine() != aes::Engine::Vaes) {
        EXPECT_FALSE(aes::SelectEngine(aes::Engine::Vaes));
        EXPECT_EQ(aes::ActiveEngine(), aes::DetectedEngine());
    }
}

TEST(AesEngines, AgreeWithOpenSslAndTheTableFormOnRandomSplits) {
    constexpr size_t kKeySizes[] = {16, 24, 32};
    std::mt19937 rng(991);
    for (int round = 0; round < 240; ++round) {
        const std::string key = aes_test::RandomBytes(rng, kKeySizes[round % 3]);
        const bool cbc = (round / 3) % 2;
        const aes::Mode mode = cbc ? aes::Mode::Cbc : aes::Mode::Ecb;
        const std::string iv = aes_test::RandomBytes(rng, 16);
        const size_t length = rng() % (16 * 100);
        const std::string data = aes_test::RandomBytes(rng, length);
        const std::string whole = data.substr(0, length / 16 * 16);
        const std::vector<size_t> pieces = RandomPieces(rng);
        for (bool encrypt : {true, false}) {
            const std::string expected = aes_test::OpenSsl(cbc, encrypt, key, iv, whole);
            aes::CipherState reference{};
            for (aes::Engine engine : Engines()) {
                SCOPED_TRACE(testing::Message() << "engine " << static_cast<int>(engine) << " key "
                                                << key.size() << " cbc " << cbc << " encrypt "
                                                << encrypt << " length " << length);
                EngineScope scope(engine);
                aes::CipherState st = Keyed(key, iv);
                EXPECT_EQ(Feed(st, mode, encrypt, data, pieces), expected);
                if (engine == aes::Engine::Table) reference = st;
                else EXPECT_TRUE(SameStreamState(st, reference));
            }
        }
    }
}

TEST(AesEngines, InPlaceEqualsOutOfPlace) {
    std::mt19937 rng(5);
    for (aes::Engine engine : Engines()) {
        EngineScope scope(engine);
        for (int round = 0; round < 24; ++round) {
            const std::string key = aes_test::RandomBytes(rng, 16 + 8 * (round % 3));
            const std::string iv = aes_test::RandomBytes(rng, 16);
            const aes::Mode mode = round % 2 ? aes::Mode::Cbc : aes::Mode::Ecb;
            const bool encrypt = (round / 2) % 2;
            std::string data = aes_test::RandomBytes(rng, 16 * (1 + rng() % 70));
            aes::CipherState a = Keyed(key, iv), b = Keyed(key, iv);
            const std::string expected = Feed(a, mode, encrypt, data, {});
            auto* p = reinterpret_cast<uint8_t*>(data.data());
            const size_t n = encrypt ? aes::EncryptStream(b, mode, p, data.size(), p)
                                     : aes::DecryptStream(b, mode, p, data.size(), p);
            EXPECT_EQ(n, data.size());
            EXPECT_EQ(data, expected) << static_cast<int>(engine) << " round " << round;
            EXPECT_EQ(std::memcmp(a.chain, b.chain, 16), 0);
        }
    }
}

}  // namespace
