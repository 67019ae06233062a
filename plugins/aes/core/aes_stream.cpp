// ECB and CBC over data in pieces, with the carries between calls.
#include "aes_stream.h"

#include <cstring>

#include "aes_block_impl.h"
#include "aes_engine.h"
#include "aes_hw.h"

namespace aes {
namespace {

using detail::State;

enum class Direction { Encrypt, Decrypt };

template <int Rounds>
void EcbEncrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* rk = st.encKeys;
    for (; blocks >= 2; blocks -= 2, in += 32, out += 32) {
        const detail::Pair p = detail::EncryptRounds2<Rounds>(
            {detail::LoadState(in, rk), detail::LoadState(in + 16, rk)}, rk);
        detail::StoreState(out, p.a);
        detail::StoreState(out + 16, p.b);
    }
    if (blocks)
        detail::StoreState(out, detail::EncryptRounds<Rounds>(detail::LoadState(in, rk), rk));
}

template <int Rounds>
void EcbDecrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* dk = st.decKeys;
    const uint32_t* last = dk + 4 * Rounds;
    for (; blocks >= 2; blocks -= 2, in += 32, out += 32) {
        const detail::Pair p = detail::DecryptRounds2<Rounds>(
            {detail::LoadState(in, last), detail::LoadState(in + 16, last)}, dk);
        detail::StoreState(out, p.a);
        detail::StoreState(out + 16, p.b);
    }
    if (blocks)
        detail::StoreState(out, detail::DecryptRounds<Rounds>(detail::LoadState(in, last), dk));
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

// Ciphertext words are kept with the last round key folded in (that is how
// LoadState hands them to the rounds); XOR with that key takes it out again.
inline State Xor(const State& x, const State& y) {
    return {x.s0 ^ y.s0, x.s1 ^ y.s1, x.s2 ^ y.s2, x.s3 ^ y.s3};
}

template <int Rounds>
void CbcDecrypt(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks) {
    const uint32_t* dk = st.decKeys;
    const uint32_t* last = dk + 4 * Rounds;
    const State lastKey{last[0], last[1], last[2], last[3]};
    State prev = detail::LoadState(st.chain, last);
    // Both ciphertext blocks are read before `out` is written.
    for (; blocks >= 2; blocks -= 2, in += 32, out += 32) {
        const State c0 = detail::LoadState(in, last);
        const State c1 = detail::LoadState(in + 16, last);
        const detail::Pair p = detail::DecryptRounds2<Rounds>({c0, c1}, dk);
        detail::StoreState(out, Xor(p.a, Xor(prev, lastKey)));
        detail::StoreState(out + 16, Xor(p.b, Xor(c0, lastKey)));
        prev = c1;
    }
    if (blocks) {
        const State c = detail::LoadState(in, last);
        detail::StoreState(out, Xor(detail::DecryptRounds<Rounds>(c, dk), Xor(prev, lastKey)));
        prev = c;
    }
    detail::StoreState(st.chain, Xor(prev, lastKey));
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

// The same blocks on the processor's AES instructions; false when the active
// engine is the table form.
bool ProcessOnInstructions(CipherState& st, Mode mode, Direction dir, const uint8_t* in,
                           uint8_t* out, size_t blocks) {
    const Engine engine = ActiveEngine();
    if (engine == Engine::Table) return false;
    const bool wide = engine == Engine::Vaes;
    if (mode == Mode::Ecb) {
        if (dir == Direction::Encrypt) wide ? hw::EcbEncryptWide(st, in, out, blocks)
                                            : hw::EcbEncryptNi(st, in, out, blocks);
        else wide ? hw::EcbDecryptWide(st, in, out, blocks) : hw::EcbDecryptNi(st, in, out, blocks);
    } else {
        if (dir == Direction::Encrypt) hw::CbcEncryptNi(st, in, out, blocks);
        else wide ? hw::CbcDecryptWide(st, in, out, blocks) : hw::CbcDecryptNi(st, in, out, blocks);
    }
    return true;
}

void ProcessBlocks(CipherState& st, Mode mode, Direction dir, const uint8_t* in, uint8_t* out,
                   size_t blocks) {
    if (blocks == 0) return;
    if (ProcessOnInstructions(st, mode, dir, in, out, blocks)) return;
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
