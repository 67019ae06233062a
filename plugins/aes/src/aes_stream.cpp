#include "aes_stream.h"

#include <cstring>

#include "aes_block_impl.h"

namespace aes {
namespace {

using detail::State;

enum class Direction { Encrypt, Decrypt };

template <int Rounds>
void EcbEncrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* rk = st.encKeys;
    for (size_t i = 0; i < blocks; ++i, in += 16, out += 16)
        detail::StoreState(out, detail::EncryptRounds<Rounds>(detail::LoadState(in, rk), rk));
}

template <int Rounds>
void EcbDecrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* dk = st.decKeys;
    for (size_t i = 0; i < blocks; ++i, in += 16, out += 16)
        detail::StoreState(out, detail::DecryptRounds<Rounds>(
                                    detail::LoadState(in, dk + 4 * Rounds), dk));
}

template <int Rounds>
void CbcEncrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* rk = st.encKeys;
    State c = detail::LoadState(st.chain, rk);  // chaining block with round key 0 folded in
    State s{};
    for (size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
        s = {detail::Load(in) ^ c.s0, detail::Load(in + 4) ^ c.s1, detail::Load(in + 8) ^ c.s2,
             detail::Load(in + 12) ^ c.s3};
        s = detail::EncryptRounds<Rounds>(s, rk);
        detail::StoreState(out, s);
        c = {s.s0 ^ rk[0], s.s1 ^ rk[1], s.s2 ^ rk[2], s.s3 ^ rk[3]};
    }
    if (blocks) detail::StoreState(st.chain, s);
}

template <int Rounds>
void CbcDecrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* dk = st.decKeys;
    State prev = detail::LoadState(st.chain, dk + 4 * Rounds);
    for (size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
        const State c = detail::LoadState(in, dk + 4 * Rounds);  // read before `out` is written
        const State p = detail::DecryptRounds<Rounds>(c, dk);
        const uint32_t* k = dk + 4 * Rounds;
        detail::StoreState(out, {p.s0 ^ prev.s0 ^ k[0], p.s1 ^ prev.s1 ^ k[1],
                                 p.s2 ^ prev.s2 ^ k[2], p.s3 ^ prev.s3 ^ k[3]});
        prev = c;
    }
    if (blocks) {
        const uint32_t* k = dk + 4 * Rounds;
        detail::StoreState(st.chain, {prev.s0 ^ k[0], prev.s1 ^ k[1], prev.s2 ^ k[2],
                                      prev.s3 ^ k[3]});
    }
}

template <int Rounds>
void ProcessBlocks(CipherState& st, Mode mode, Direction dir, const uint8_t* in, uint8_t* out,
                   size_t blocks) {
    if (mode == Mode::Ecb) {
        if (dir == Direction::Encrypt) EcbEncrypt<Rounds>(st, in, out, blocks);
        else EcbDecrypt<Rounds>(st, in, out, blocks);
    } else {
        if (dir == Direction::Encrypt) CbcEncrypt<Rounds>(st, in, out, blocks);
        else CbcDecrypt<Rounds>(st, in, out, blocks);
    }
}

void ProcessBlocks(CipherState& st, Mode mode, Direction dir, const uint8_t* in, uint8_t* out,
                   size_t blocks) {
    if (blocks == 0) return;
    switch (Rounds(st)) {
        case 14: ProcessBlocks<14>(st, mode, dir, in, out, blocks); break;
        case 12: ProcessBlocks<12>(st, mode, dir, in, out, blocks); break;
        default: ProcessBlocks<10>(st, mode, dir, in, out, blocks); break;
    }
}

size_t Stream(CipherState& st, Mode mode, Direction dir, const uint8_t* data, size_t n,
              uint8_t* out) {
    if (!data || n == 0) return 0;  // nothing to add: carry and chaining stay as they are
    uint8_t* carry = dir == Direction::Encrypt ? st.encCarry : st.decCarry;
    int16_t& count = dir == Direction::Encrypt ? st.encCarryCount : st.decCarryCount;
    // A count outside 0..15 cannot come from this code; treat it as empty.
    size_t c = (count > 0 && count < kBlockSize) ? static_cast<size_t>(count) : 0;
    size_t written = 0;

    if (c > 0) {
        const size_t need = kBlockSize - c;
        if (n < need) {
            std::memcpy(carry + c, data, n);
            count = static_cast<int16_t>(c + n);
            return 0;
        }
        std::memcpy(carry + c, data, need);
        ProcessBlocks(st, mode, dir, carry, out, 1);
        written = kBlockSize;
        data += need;
        n -= need;
    }

    const size_t blocks = n / kBlockSize;
    ProcessBlocks(st, mode, dir, data, out + written, blocks);
    written += blocks * kBlockSize;

    const size_t rest = n % kBlockSize;
    if (rest) std::memcpy(carry, data + blocks * kBlockSize, rest);
    count = static_cast<int16_t>(rest);
    return written;
}

}  // namespace

void ClearCarries(CipherState& state) {
    state.encCarryCount = 0;
    state.decCarryCount = 0;
}

void SetChainingBlock(CipherState& state, const uint8_t* iv, size_t length) {
    if (iv && length >= kBlockSize) std::memcpy(state.chain, iv, kBlockSize);
    else std::memset(state.chain, 0, kBlockSize);
}

size_t EncryptStream(CipherState& state, Mode mode, const uint8_t* data, size_t length,
                     uint8_t* out) {
    return Stream(state, mode, Direction::Encrypt, data, length, out);
}

size_t DecryptStream(CipherState& state, Mode mode, const uint8_t* data, size_t length,
                     uint8_t* out) {
    return Stream(state, mode, Direction::Decrypt, data, length, out);
}

}  // namespace aes
