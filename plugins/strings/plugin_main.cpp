// ZPXStringPlugin: the string functions' registration.
#include <iterator>

#include "bridge/registration.h"
#include "glue/functions.h"
#include "rbsdk/records.h"

namespace {

using namespace zpxstrings;

using bridge::Fn;

constexpr uint32_t kMethodFlags = 4;

MethodDefinition gMethods[] = {
    {Fn(CountOccurances), nullptr, "CountOccurancesZPX(s as string, find as string) as integer", kMethodFlags},
    {Fn(ClearStringContent), nullptr, "ClearStringContentZPX(s as string)", kMethodFlags},
    {Fn(DetectUnicodeMarkers), nullptr, "DetectUnicodeMarkersZPX(s as string) as integer", kMethodFlags},
    {Fn(GetUnicodeMarkers), nullptr, "GetUnicodeMarkersZPX(kind as integer) as string", kMethodFlags},
    {Fn(StringIsHTMLready), nullptr, "StringIsHTMLreadyZPX(s as string) as boolean", kMethodFlags},
    {Fn(StringAND), nullptr, "StringANDZPX(a as string,b as string) as string", kMethodFlags},
    {Fn(StringOR), nullptr, "StringORZPX(a as string,b as string) as string", kMethodFlags},
    {Fn(StringXOR), nullptr, "StringXORZPX(a as string,b as string) as string", kMethodFlags},
    {Fn(UnicodeString), nullptr, "UnicodeStringZPX(s as string) as string", kMethodFlags},
    {Fn(NativeString), nullptr, "NativeStringZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToHTML), nullptr, "EncodingToHTMLZPX(s as string) as string", kMethodFlags},
    {Fn(DecodingFromHTML), nullptr, "DecodingFromHTMLZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToURL), nullptr, "EncodingToURLZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToURLWithOptions), nullptr, "EncodingToURLZPX(s as string, options as integer) as string", kMethodFlags},
    {Fn(DecodingFromURL), nullptr, "DecodingFromURLZPX(s as string) as string", kMethodFlags},
    {Fn(DecodingFromURLWithOptions), nullptr, "DecodingFromURLZPX(s as string, options as integer) as string", kMethodFlags},
    {Fn(EncodingToQuotedPrintable), nullptr, "EncodingToQuotedPrintableZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToQuotedPrintableWithLength), nullptr, "EncodingToQuotedPrintableZPX(s as string, LineLen as integer) as string", kMethodFlags},
    {Fn(DecodingFromQuotedPrintable), nullptr, "DecodingFromQuotedPrintableZPX(s as string) as string", kMethodFlags},
    {Fn(Hexstring), nullptr, "HexstringZPX(input as string, hexlen as integer, linelen as integer, linestart as string, lineend as string, spacer as string,filler as string) as string", kMethodFlags},
    {Fn(EncodingToISO8859), nullptr, "EncodingToISO8859ZPX(s as string) as string", kMethodFlags},
    {Fn(DecodingFromISO8859), nullptr, "DecodingFromISO8859ZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToCP1252), nullptr, "EncodingToCP1252ZPX(s as string) as string", kMethodFlags},
    {Fn(DecodingFromCP1252), nullptr, "DecodingFromCP1252ZPX(s as string) as string", kMethodFlags},
    {Fn(EncodingToHex), nullptr, "EncodingToHexZPX(s as string) as string", kMethodFlags},
    {Fn(DecodingFromHex), nullptr, "DecodingFromHexZPX(s as string) as string", kMethodFlags},
    {Fn(ReplaceNonPrintableCharacters), nullptr, "ReplaceNonPrintableCharactersZPX(s as string, replacevalue as integer=46) as string", kMethodFlags},
    {Fn(IsASCIIString), nullptr, "IsASCIIStringZPX(s as string) as boolean", kMethodFlags},
    {Fn(IsASCIIStringWithMode), nullptr, "IsASCIIStringZPX(s as string, mode as integer) as boolean", kMethodFlags},
    {Fn(RemoveHTMLTags), nullptr, "RemoveHTMLTagsZPX(AsciiTextWithTags as string) as string", kMethodFlags},
    {Fn(RemoveHTMLTagsWith), nullptr, "RemoveHTMLTagsWithZPX(AsciiTextWithTags as string, Replacement as string) as string", kMethodFlags},
    {Fn(ConcatBinaryStrings6), nullptr, "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string, e as string, f as string) as string", kMethodFlags},
    {Fn(ConcatBinaryStrings5), nullptr, "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string, e as string) as string", kMethodFlags},
    {Fn(ConcatBinaryStrings4), nullptr, "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string) as string", kMethodFlags},
    {Fn(ConcatBinaryStrings3), nullptr, "ConcatBinaryStringsZPX(a as string, b as string, c as string) as string", kMethodFlags},
    {Fn(ConcatBinaryStrings2), nullptr, "ConcatBinaryStringsZPX(a as string, b as string) as string", kMethodFlags},
};
static_assert(std::size(gMethods) == 36);

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    bridge::RegisterGlobalMethods(gMethods);
}
