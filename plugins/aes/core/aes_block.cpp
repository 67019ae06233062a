// One-block encryption and decryption, dispatched on the round count.
#include "aes_block.h"

#include "aes_block_impl.h"

namespace aes {
namespace {

template <int Rounds>
void Encrypt(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
    detail::StoreState(out, detail::EncryptRounds<Rounds>(detail::LoadState(in, rk), rk));
}

template <int Rounds>
void Decrypt(const uint32_t* dk, const uint8_t* in, uint8_t* out) {
    detail::StoreState(out,
                       detail::DecryptRounds<Rounds>(detail::LoadState(in, dk + 4 * Rounds), dk));
}

}  // namespace

void EncryptBlock(const uint32_t* encKeys, int rounds, const uint8_t in[16], uint8_t out[16]) {
    if (rounds == 14) {
        Encrypt<14>(encKeys, in, out);
    } else if (rounds == 12) {
        Encrypt<12>(encKeys, in, out);
    } else {
        Encrypt<10>(encKeys, in, out);
    }
}

void DecryptBlock(const uint32_t* decKeys, int rounds, const uint8_t in[16], uint8_t out[16]) {
    if (rounds == 14) {
        Decrypt<14>(decKeys, in, out);
    } else if (rounds == 12) {
        Decrypt<12>(decKeys, in, out);
    } else {
        Decrypt<10>(decKeys, in, out);
    }
}

}  // namespace aes
