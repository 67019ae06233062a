// ECB and CBC over whole blocks on the processor's AES instructions. Call
// only when DetectedEngine() reports the engine. Same contract as the table
// loops: `in` and `out` may be the same buffer; CBC reads and updates
// state.chain. The schedules are the state's own (FIPS-197 words), turned
// into the instructions' byte order on entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "aes_state.h"

namespace aes::hw {

void EcbEncryptNi(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);
void EcbDecryptNi(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);
void CbcEncryptNi(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);
void CbcDecryptNi(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);

// 256-bit forms; CBC encryption has one chain and stays on CbcEncryptNi.
void EcbEncryptWide(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);
void EcbDecryptWide(const CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);
void CbcDecryptWide(CipherState& st, const uint8_t* in, uint8_t* out, size_t blocks);

}  // namespace aes::hw
