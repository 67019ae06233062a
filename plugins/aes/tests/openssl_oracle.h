// OpenSSL's libcrypto as the reference: AES-ECB/CBC with padding off.
#pragma once
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace aes_test {

inline const EVP_CIPHER* CipherFor(bool cbc, size_t keyBytes) {
    switch (keyBytes) {
        case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default: throw std::invalid_argument("key size");
    }
}

// `data` must be whole blocks; `iv` is 16 bytes (ignored for ECB).
inline std::string OpenSsl(bool cbc, bool encrypt, const std::string& key, const std::string& iv,
                           const std::string& data) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       &EVP_CIPHER_CTX_free);
    auto u = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    if (!ctx || EVP_CipherInit_ex(ctx.get(), CipherFor(cbc, key.size()), nullptr, u(key),
                                  cbc ? u(iv) : nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("EVP_CipherInit_ex");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(data.size() + 16, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, u(data), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        throw std::runtime_error("EVP_CipherUpdate");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

inline std::string RandomBytes(std::mt19937& rng, size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace aes_test
