// The host classes AES_ECB and AES_CBC: thin glue over the cipher core.
#pragma once

namespace pellum {

// Adds class flag 4 to both class records and registers AES_ECB, then AES_CBC.
void RegisterCipherClasses();

}  // namespace pellum
