// Placeholders for modules that are not built yet: each registers nothing and
// each hook does nothing; a module that arrives deletes its entries here and
// defines them itself. Every module has arrived, so none is left.
#include "Registration.h"
#include "TidewireEvents.h"

namespace tidewire {}  // namespace tidewire
