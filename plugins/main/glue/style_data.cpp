// The class StyleDataZPX: standard accessors for every field, and setters
// that keep the font fields and the colour fields consistent with each other.
#include "glue/style_data.h"

#include <cstddef>

#include "bridge/class_record.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/style_formats.h"
#include "glue/functions.h"

namespace zpxmain {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

void Destroy(HostObject o) {
    if (StyleData* d = StyleDataOf(o)) {
        AdoptFontName(*d, nullptr);
        AdoptText(*d, nullptr);
    }
}

void Recolor(StyleData& d) {
    d.textColor = maincore::ColorFromComponents(d.red, d.green, d.blue);
    d.colorAvailable = true;
}

void SetFontId(HostObject o, intptr_t param, int32_t id) {
    StyleData* d = StyleDataOf(o);
    if (!d || param != offsetof(StyleData, fontId)) return;
    AdoptFontName(*d, nullptr);
    d->fontId = id;
}

void SetFontName(HostObject o, intptr_t param, HostString name) {
    StyleData* d = StyleDataOf(o);
    if (!d || param != offsetof(StyleData, fontName)) return;
    if (name) bridge::REALLockString(name);
    AdoptFontName(*d, name);
}

void SetTextColor(HostObject o, intptr_t param, uint32_t color) {
    StyleData* d = StyleDataOf(o);
    if (!d || param != offsetof(StyleData, textColor)) return;
    d->textColor = color;
    d->red = static_cast<int32_t>((color >> 16 & 0xFF) * 257);
    d->green = static_cast<int32_t>((color >> 8 & 0xFF) * 257);
    d->blue = static_cast<int32_t>((color & 0xFF) * 257);
    d->colorAvailable = true;
}

void SetComponent(HostObject o, intptr_t param, int32_t value) {
    StyleData* d = StyleDataOf(o);
    if (!d) return;
    switch (param) {
        case offsetof(StyleData, red): d->red = value; break;
        case offsetof(StyleData, green): d->green = value; break;
        case offsetof(StyleData, blue): d->blue = value; break;
        default: return;
    }
    Recolor(*d);
}

void SetText(HostObject o, intptr_t param, HostString text) {
    StyleData* d = StyleDataOf(o);
    if (!d || param != offsetof(StyleData, text)) return;
    if (text) bridge::REALLockString(text);
    AdoptText(*d, text);
}

#define FIELD(name) offsetof(StyleData, name)
PropertyDefinition gProperties[] = {
    Property("FontAvailable as Boolean", Std(), Std(), FIELD(fontAvailable)),
    Property("ColorAvailable as Boolean", Std(), Std(), FIELD(colorAvailable)),
    Property("Bold as Boolean", Std(), Std(), FIELD(bold)),
    Property("Italic as Boolean", Std(), Std(), FIELD(italic)),
    Property("Underline as Boolean", Std(), Std(), FIELD(underline)),
    Property("Outline as Boolean", Std(), Std(), FIELD(outline)),
    Property("Shadow as Boolean", Std(), Std(), FIELD(shadow)),
    Property("Condense as Boolean", Std(), Std(), FIELD(condense)),
    Property("Extend as Boolean", Std(), Std(), FIELD(extend)),
    Property("TextOffset as Integer", Std(), Std(), FIELD(textOffset)),
    Property("TextHeight as Integer", Std(), Std(), FIELD(textHeight)),
    Property("FontID as Integer", Std(), Fn(SetFontId), FIELD(fontId)),
    Property("FontName as String", Std(), Fn(SetFontName), FIELD(fontName)),
    Property("TextSize as Integer", Std(), Std(), FIELD(textSize)),
    Property("TextColor as Color", Std(), Fn(SetTextColor), FIELD(textColor)),
    Property("Red as Integer", Std(), Fn(SetComponent), FIELD(red)),
    Property("Green as Integer", Std(), Fn(SetComponent), FIELD(green)),
    Property("Blue as Integer", Std(), Fn(SetComponent), FIELD(blue)),
    Property("Text as String", Std(), Fn(SetText), FIELD(text)),
    Property("Style as Integer", Std(), Std(), FIELD(style)),
    Property("TextLength as Integer", Std(), nullptr, FIELD(textLength)),
};
#undef FIELD

}  // namespace

ClassDefinition gStyleDataClass = bridge::MakeClassDefinition({
    .name = "StyleDataZPX",
    .dataSize = sizeof(StyleData),
    .destructor = Destroy,
    .properties = gProperties,
});

StyleData* StyleDataOf(HostObject o) { return bridge::InstanceData<StyleData>(gStyleDataClass, o); }

void AdoptFontName(StyleData& d, HostString name) {
    if (d.fontName) bridge::REALUnlockString(d.fontName);
    d.fontName = name;
    d.fontId = 0;
    if (name) d.fontAvailable = true;
}

void AdoptText(StyleData& d, HostString text) {
    if (d.text) bridge::REALUnlockString(d.text);
    d.text = text;
    d.textLength = text ? text->length : 0;
}

}  // namespace zpxmain
