// DecompileMacStyleDataZPX and DecompileWinStyleDataZPX: the core reads the
// blob, this file turns each record into a StyleDataZPX and collects the runs.
#include <string_view>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/text_face.h"
#include "core/style_formats.h"
#include "glue/functions.h"
#include "glue/style_data.h"
#include "glue/style_data_list.h"

namespace zpxmain {
namespace {

// A new run object and its record, or nothing.
struct NewRun {
    HostObject object = nullptr;
    StyleData* data = nullptr;
};

NewRun MakeRun() {
    HostObject o = bridge::PluginNewInstance("StyleDataZPX");
    StyleData* d = StyleDataOf(o);
    if (!d) {
        if (o) bridge::REALUnlockObject(o);
        return {};
    }
    return {o, d};
}

uint32_t EncodingOf(HostString text) { return text ? bridge::REALGetStringEncoding(text) : rbsdk::kEncodingRawBytes; }

template <typename F>
HostObject Guarded(F&& decode) {
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

HostObject DecompileMacStyleData(HostString text, HostString styles) {
    return Guarded([&]() -> HostObject {
        const auto records = maincore::ReadRunTable(bridge::StringBytes(styles));
        const std::string_view bytes = bridge::StringBytes(text);
        const uint32_t encoding = EncodingOf(text);
        StyleRuns runs;
        for (size_t k = 0; k < records.size(); ++k) {
            const maincore::RunTableRun& r = records[k];
            NewRun run = MakeRun();
            if (!run.object) continue;
            StyleData& d = *run.data;
            d.textOffset = static_cast<int32_t>(r.start);
            d.textHeight = r.lineHeight;
            d.fontId = r.fontNumber;
            d.textSize = r.textSize;
            d.style = r.face;
            bridge::SetFaceFlags(d, r.face);
            d.red = r.red;
            d.green = r.green;
            d.blue = r.blue;
            d.textColor = maincore::ColorFromComponents(r.red, r.green, r.blue);
            if (!bytes.empty()) {
                if (const auto range = maincore::RunTextRange(records, k, bytes.size())) {
                    const auto [begin, end] = *range;
                    d.text = bridge::BuildHostString(bytes.substr(begin, end - begin), encoding);
                    d.textLength = static_cast<int32_t>(end - begin);
                }
            }
            runs.append(run.object);
        }
        return NewStyleDataList(std::move(runs));
    });
}

HostObject DecompileWinStyleData(HostString text, HostString styles) {
    return Guarded([&]() -> HostObject {
        const auto records = maincore::ReadCharacterStyles(bridge::StringBytes(styles));
        const std::string_view bytes = bridge::StringBytes(text);
        const uint32_t encoding = EncodingOf(text);
        StyleRuns runs;
        for (size_t k = 0; k < records.size(); ++k) {
            const maincore::CharacterStyle& r = records[k];
            NewRun run = MakeRun();
            if (!run.object) continue;
            StyleData& d = *run.data;
            d.bold = r.flags & 1;
            d.italic = r.flags & 2;
            d.underline = r.flags & 4;
            d.style = r.flags & 7;
            d.textSize = r.textSize;
            if (!r.fontName.empty()) d.fontName = bridge::BuildHostString(r.fontName, rbsdk::kEncodingMacRoman);
            d.fontAvailable = d.fontName != nullptr;
            d.colorAvailable = r.hasColor;
            d.red = r.red * 257;
            d.green = r.green * 257;
            d.blue = r.blue * 257;
            if (k < bytes.size()) d.text = bridge::BuildHostString(bytes.substr(k, 1), encoding);
            runs.append(run.object);
        }
        return NewStyleDataList(std::move(runs));
    });
}

}  // namespace zpxmain
