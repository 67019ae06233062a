// Host classes that programs of the language use and plug-ins may see:
// Dictionary (rbhost/dictionary.h), Date and DateTime, and the file streams
// TextInputStream, TextOutputStream and BinaryStream made from FolderItems.
#pragma once
#include "rbhost/runtime.h"

namespace rbhost {

// Once per runtime; later calls do nothing.
void RegisterLanguageClasses(Runtime& rt);

}  // namespace rbhost
