// QTChapterDataZPX: the text, duration and style of one sample of a text
// track that AddTextTrackZPX builds.
#include "glue/chapter_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "movietoolbox/fonts.h"

namespace qtmovie {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

constexpr uint32_t kPropertyFlags = 6;
constexpr uint32_t kClassFlags = 4;

extern ClassDefinition gChapterDataClass;

void Construct(HostObject o) {
    ChapterData* c = ChapterDataOf(o);
    if (!c) return;
    *c = ChapterData{};
    c->justification = 1;
    c->displayFlags = 4;
}

void Destroy(HostObject o) {
    ChapterData* c = ChapterDataOf(o);
    if (!c) return;
    if (c->text) bridge::REALUnlockString(c->text);
    c->text = nullptr;
}

HostString GetFontNameOf(HostObject o, intptr_t) {
    ChapterData* c = ChapterDataOf(o);
    if (!c) return nullptr;
    unsigned char name[256] = {};
    GetFontName(int16_t(c->fontNumber), name);
    return bridge::BuildHostString(name + 1, name[0], rbsdk::kEncodingMacRoman);
}

// The font is kept by number: a name no font has gives 0.
void SetFontNameOf(HostObject o, intptr_t, HostString value) {
    ChapterData* c = ChapterDataOf(o);
    if (!c) return;
    bridge::StringRef roman(value ? bridge::REALConvertString(value, rbsdk::kEncodingMacRoman) : nullptr);
    const std::string_view bytes = bridge::StringBytes(roman ? roman.get() : value);
    unsigned char pascal[256];
    pascal[0] = uint8_t(std::min<size_t>(bytes.size(), 255));
    std::memcpy(pascal + 1, bytes.data(), pascal[0]);
    int16_t number = 0;
    GetFNum(pascal, &number);
    c->fontNumber = number;
}

#define FIELD(name) offsetof(ChapterData, name)
#define ROW(declaration, name) Property(declaration, Std(), Std(), FIELD(name), kPropertyFlags)
PropertyDefinition gProperties[] = {
    ROW("Text as String", text),
    ROW("bold as Boolean", bold),
    ROW("FrameDuration as Integer", duration),
    ROW("italic as Boolean", italic),
    ROW("FontNumber as Integer", fontNumber),
    ROW("underline as Boolean", underline),
    ROW("FontSize as Integer", fontSize),
    ROW("outline as Boolean", outline),
    ROW("TextColor as Color", textColor),
    ROW("shadow as Boolean", shadow),
    ROW("BackColor as Color", backColor),
    ROW("condense as Boolean", condense),
    ROW("TextJustification as Integer", justification),
    ROW("extend as Boolean", extend),
    ROW("DisplayFlags as Integer", displayFlags),
    ROW("HasBackColor as Boolean", useBackColor),
    ROW("ScrollDelay as Integer", scrollDelay),
    ROW("HasTextColor as Boolean", useTextColor),
    ROW("HighLightStart as Integer", highlightStart),
    ROW("HasHighLightColor as Boolean", useHighlightColor),
    ROW("HighLightColor as Color", highlightColor),
    ROW("HighLightEnd as Integer", highlightEnd),
    Property("FontName as String", Fn(&GetFontNameOf), Fn(&SetFontNameOf), 0, kPropertyFlags),
};
#undef ROW
#undef FIELD

ConstantDefinition gConstants[] = {
    {"dfDontDisplay = 1", nullptr, 0},        {"dfDontAutoScale = 2", nullptr, 0},
    {"dfClipToTextBox = 4", nullptr, 0},      {"dfUseMovieBGColor = 8", nullptr, 0},
    {"dfShrinkTextBoxToFit = 16", nullptr, 0}, {"dfScrollIn = 32", nullptr, 0},
    {"dfScrollOut = 64", nullptr, 0},         {"dfHorizScroll = 128", nullptr, 0},
    {"dfReverseScroll = 256", nullptr, 0},    {"dfContinuousScroll = 512", nullptr, 0},
    {"dfFlowHoriz = 1024", nullptr, 0},       {"dfContinuousKaraoke = 2048", nullptr, 0},
    {"dfDropShadow = 4096", nullptr, 0},      {"dfAntiAlias = 8192", nullptr, 0},
    {"dfKeyedText = 16384", nullptr, 0},      {"dfInverseHilite = 32768", nullptr, 0},
    {"dfTextColorHilite = 65536", nullptr, 0}, {"teCenter = 1", nullptr, 0},
    {"teDefault = 0", nullptr, 0},            {"teRight = -1", nullptr, 0},
    {"teLeft = -2", nullptr, 0},
};

ClassDefinition gChapterDataClass = bridge::MakeClassDefinition({
    .name = "QTChapterDataZPX",
    .dataSize = sizeof(ChapterData),
    .constructor = Construct,
    .destructor = Destroy,
    .properties = gProperties,
    .constants = gConstants,
    .flags = kClassFlags,
});

}  // namespace

ChapterData* ChapterDataOf(HostObject o) { return bridge::InstanceData<ChapterData>(gChapterDataClass, o); }

uint8_t FaceOf(const ChapterData& c) {
    return uint8_t((c.bold ? ::bold : 0) | (c.italic ? ::italic : 0) | (c.underline ? ::underline : 0) |
                   (c.outline ? ::outline : 0) | (c.shadow ? ::shadow : 0) | (c.condense ? ::condense : 0) |
                   (c.extend ? ::extend : 0));
}

void RegisterChapterDataClass() { bridge::RegisterPluginClass(&gChapterDataClass); }

}  // namespace qtmovie
