// Which block engine the stream loops run on. The processor is asked once,
// when the library loads; the table form is the reference and the fallback.
#pragma once

namespace aes {

enum class Engine {
    Table,  // 32-bit tables, any processor
    AesNi,  // the AES instructions on 128-bit registers
    Vaes,   // the AES instructions on 256-bit registers, two blocks per register
};

// The fastest engine this processor runs (Table when the library was built
// with PELLUM_AES_TABLE_ONLY).
Engine DetectedEngine();

// The engine Encrypt and Decrypt use now.
Engine ActiveEngine();

// Library setting: true keeps every object on the table form.
void UseTableCipher(bool on);

// Picks `engine` for every object; false, and nothing changes, when the
// processor lacks it. UseTableCipher(false) goes back to the detected one.
bool SelectEngine(Engine engine);

}  // namespace aes
