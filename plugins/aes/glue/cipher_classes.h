// The host classes AES_ECB and AES_CBC: thin glue over the cipher core.
#pragma once

namespace pellum {

// Registers AES_ECB, then AES_CBC (both with class flag 4).
void RegisterCipherClasses();

}  // namespace pellum
