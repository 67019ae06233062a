// OpenSSL's side of the AES benchmark, run as a child so that OPENSSL_ia32cap
// in its environment picks the code path. Prints one line per case:
//   <ECB|CBC> <bits> <encrypt|decrypt> <MB/s>
// then the speed of the legacy one-block calls, which are always the
// table-based code:  block <encrypt|decrypt> <MB/s>
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "throughput.h"

namespace {

const EVP_CIPHER* Cipher(bool cbc, int bits) {
    switch (bits) {
        case 128: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 192: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        default: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    }
}

}  // namespace

int main() {
    using aes_bench::kPiece;
    std::vector<unsigned char> in(kPiece), out(kPiece + 16);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i * 131 + 7);
    unsigned char key[32], iv[16];
    for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0xA0 + i);
    for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(i);

    std::printf("version %s\n", OpenSSL_version(OPENSSL_VERSION));
    for (bool cbc : {false, true}) {
        for (int bits : {128, 192, 256}) {
            for (int enc : {1, 0}) {
                EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
                if (!ctx || EVP_CipherInit_ex(ctx, Cipher(cbc, bits), nullptr, key, iv, enc) != 1)
                    return 1;
                EVP_CIPHER_CTX_set_padding(ctx, 0);
                const double mbs = aes_bench::MegabytesPerSecond(kPiece, [&] {
                    int n = 0;
                    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(kPiece));
                });
                EVP_CIPHER_CTX_free(ctx);
                std::printf("%s %d %s %.1f\n", cbc ? "CBC" : "ECB", bits,
                            enc ? "encrypt" : "decrypt", mbs);
            }
        }
    }

    AES_KEY ek, dk;
    AES_set_encrypt_key(key, 128, &ek);
    AES_set_decrypt_key(key, 128, &dk);
    for (int enc : {1, 0}) {
        const double mbs = aes_bench::MegabytesPerSecond(kPiece, [&] {
            for (size_t at = 0; at < kPiece; at += 16) {
                if (enc) AES_encrypt(in.data() + at, out.data() + at, &ek);
                else AES_decrypt(in.data() + at, out.data() + at, &dk);
            }
        });
        std::printf("block %s %.1f\n", enc ? "encrypt" : "decrypt", mbs);
    }
    return 0;
}
