// Code-page conversion of the "A" calls: the ANSI and OEM code pages are
// 65001 (UTF-8) here, so CP_ACP, CP_OEMCP and CP_UTF8 all mean UTF-8.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t CP_ACP = 0;
constexpr uint32_t CP_OEMCP = 1;
constexpr uint32_t CP_UTF8 = 65001;

uint32_t GetACP();

// UTF-8 → UTF-16 as Windows counts: a source length of -1 takes the text
// with its zero; a destination size of 0 asks for the count. Fails (0) with
// ERROR_INSUFFICIENT_BUFFER when the result does not fit (the buffer must
// then not be used), ERROR_INVALID_PARAMETER for other code pages.
int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* text, int32_t length, char16_t* out,
                            int32_t outSize);

}  // namespace platform
