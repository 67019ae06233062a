// The global methods of the string library, as the host calls them.
#pragma once
#include <cstdint>

#include "rbsdk/values.h"

namespace zpxstrings {

// HTML
HostString EncodingToHTML(HostString s);
HostString DecodingFromHTML(HostString s);
bool StringIsHTMLready(HostString s);
HostString RemoveHTMLTags(HostString s);
HostString RemoveHTMLTagsWith(HostString s, HostString replacement);

// URL and quoted-printable
HostString EncodingToURL(HostString s);
HostString EncodingToURLWithOptions(HostString s, int32_t options);
HostString DecodingFromURL(HostString s);
HostString DecodingFromURLWithOptions(HostString s, int32_t options);
HostString EncodingToQuotedPrintable(HostString s);
HostString EncodingToQuotedPrintableWithLength(HostString s, int32_t lineLength);
HostString DecodingFromQuotedPrintable(HostString s);

// Hexadecimal
HostString EncodingToHex(HostString s);
HostString DecodingFromHex(HostString s);
HostString Hexstring(HostString input, int32_t hexlen, int32_t linelen, HostString linestart,
                     HostString lineend, HostString spacer, HostString filler);

// Character sets and conversions
HostString EncodingToISO8859(HostString s);
HostString DecodingFromISO8859(HostString s);
HostString EncodingToCP1252(HostString s);
HostString DecodingFromCP1252(HostString s);
HostString UnicodeString(HostString s);
HostString NativeString(HostString s);

// Byte strings
int32_t CountOccurances(HostString s, HostString find);
void ClearStringContent(HostString s);
HostString StringAND(HostString a, HostString b);
HostString StringOR(HostString a, HostString b);
HostString StringXOR(HostString a, HostString b);
HostString ReplaceNonPrintableCharacters(HostString s, int32_t replacevalue);
bool IsASCIIString(HostString s);
bool IsASCIIStringWithMode(HostString s, int32_t mode);
HostString ConcatBinaryStrings6(HostString a, HostString b, HostString c, HostString d,
                                HostString e, HostString f);
HostString ConcatBinaryStrings5(HostString a, HostString b, HostString c, HostString d,
                                HostString e);
HostString ConcatBinaryStrings4(HostString a, HostString b, HostString c, HostString d);
HostString ConcatBinaryStrings3(HostString a, HostString b, HostString c);
HostString ConcatBinaryStrings2(HostString a, HostString b);

// Byte-order marks
int32_t DetectUnicodeMarkers(HostString s);
HostString GetUnicodeMarkers(int32_t kind);

}  // namespace zpxstrings
