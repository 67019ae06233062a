// Text samples and descriptions, classic and timed text.
#include "text/text_sample.h"

#include <algorithm>

#include "io/atom_writer.h"
#include "io/byte_reader.h"
#include "io/payload_atoms.h"

namespace mtb {
namespace {

uint16_t Widen(uint8_t v) { return uint16_t(v << 8 | v); }

Color16 ReadColor16(ByteReader& r) {
    Color16 c;
    c.red = r.U16();
    c.green = r.U16();
    c.blue = r.U16();
    return c;
}

Color16 ReadRgba(ByteReader& r, uint8_t* alpha) {
    Color16 c;
    c.red = Widen(r.U8());
    c.green = Widen(r.U8());
    c.blue = Widen(r.U8());
    *alpha = r.U8();
    return c;
}

TextBox ReadBox(ByteReader& r) {
    TextBox b;
    b.top = r.I16();
    b.left = r.I16();
    b.bottom = r.I16();
    b.right = r.I16();
    return b;
}

// Classic style record, 20 bytes.
TextStyle ReadClassicStyle(ByteReader& r) {
    TextStyle s;
    s.startChar = r.U32();
    s.height = r.I16();
    s.ascent = r.I16();
    s.font = r.U16();
    s.face = r.U8();
    r.U8();
    s.size = r.U16();
    s.color = ReadColor16(r);
    return s;
}

// The default style of a 'text' sample description, 21 bytes: the style
// record's start, height and ascent in the eight reserved bytes, the font
// number, a 16-bit face, a reserved byte, the size in the reserved 16 bits,
// the colour. Entries written before this layout had the 20-byte style record
// here (an 8-bit face and a pad byte); `legacy` reads those.
TextStyle ReadDescriptionStyle(ByteReader& r, bool legacy) {
    if (legacy) return ReadClassicStyle(r);
    TextStyle s;
    s.startChar = r.U32();
    s.height = r.I16();
    s.ascent = r.I16();
    s.font = r.U16();
    s.face = uint8_t(r.U16());
    r.U8();
    s.size = r.U16();
    s.color = ReadColor16(r);
    return s;
}

// Timed text style record, 12 bytes.
TextStyle ReadTimedStyle(ByteReader& r) {
    TextStyle s;
    s.startChar = r.U16();
    s.endChar = r.U16();
    s.font = r.U16();
    s.face = r.U8();
    s.size = r.U8();
    s.color = ReadRgba(r, &s.alpha);
    return s;
}

std::vector<FontEntry16> ReadFontTable(ByteReader& r) {
    std::vector<FontEntry16> fonts;
    for (uint16_t n = r.U16(); n > 0 && r.ok() && r.remaining() >= 3; --n) {
        FontEntry16 f;
        f.number = r.U16();
        const uint8_t length = r.U8();
        if (!r.Has(length)) break;
        f.name.assign(reinterpret_cast<const char*>(r.cursor()), length);
        r.Skip(length);
        fonts.push_back(std::move(f));
    }
    return fonts;
}

void WriteColor16(AtomWriter& w, const Color16& c) {
    w.U16(c.red);
    w.U16(c.green);
    w.U16(c.blue);
}

void WriteClassicStyle(AtomWriter& w, const TextStyle& s) {
    w.U32(s.startChar);
    w.U16(uint16_t(s.height));
    w.U16(uint16_t(s.ascent));
    w.U16(s.font);
    w.U8(s.face);
    w.U8(0);
    w.U16(s.size);
    WriteColor16(w, s.color);
}

}  // namespace

bool ParseTextSample(OSType format, const uint8_t* data, size_t size, TextSample* out) {
    *out = TextSample{};
    ByteReader r(data, size);
    const uint16_t length = r.U16();
    if (!r.ok()) return false;
    const size_t n = std::min<size_t>(length, r.remaining());
    out->text.assign(reinterpret_cast<const char*>(r.cursor()), n);
    r.Skip(n);
    const bool timed = format == kTimedTextType;
    ForEachPayloadAtom(r, [&](OSType type, ByteReader& body) {
        switch (type) {
            case FourCC("styl"): {
                // ffmpeg's QuickTime files carry timed text records under the
                // classic format: the atom's size tells which records it holds.
                uint16_t count = body.U16();
                const bool timedRecords = body.remaining() == size_t(count) * 12 ? true
                                          : body.remaining() == size_t(count) * 20 ? false
                                                                                   : timed;
                for (; count > 0 && body.remaining() >= (timedRecords ? 12u : 20u); --count)
                    out->styles.push_back(timedRecords ? ReadTimedStyle(body) : ReadClassicStyle(body));
                break;
            }
            case FourCC("ftab"): out->fonts = ReadFontTable(body); break;
            case FourCC("hlit"): {
                const uint32_t start = timed ? body.U16() : body.U32();
                const uint32_t end = timed ? body.U16() : body.U32();
                if (body.ok()) out->highlight = std::pair{start, end};
                break;
            }
            case FourCC("hclr"): {
                uint8_t alpha = 0;
                const Color16 c = timed ? ReadRgba(body, &alpha) : ReadColor16(body);
                if (body.ok()) out->highlightColor = c;
                break;
            }
            case FourCC("dlay"): {
                const int32_t d = body.I32();
                if (body.ok()) out->scrollDelay = d;
                break;
            }
            default: break;
        }
    });
    return n == length;
}

std::vector<uint8_t> BuildTextSample(const TextSample& s) {
    MemoryAtomWriter w;
    const size_t n = std::min<size_t>(s.text.size(), 0xffff);
    w.U16(uint16_t(n));
    w.Bytes(s.text.data(), n);
    if (!s.styles.empty()) {
        w.Begin(FourCC("styl"));
        w.U16(uint16_t(std::min<size_t>(s.styles.size(), 0xffff)));
        for (size_t i = 0; i < s.styles.size() && i < 0xffff; ++i) WriteClassicStyle(w, s.styles[i]);
        w.End();
    }
    if (!s.fonts.empty()) {
        w.Begin(FourCC("ftab"));
        w.U16(uint16_t(std::min<size_t>(s.fonts.size(), 0xffff)));
        for (size_t i = 0; i < s.fonts.size() && i < 0xffff; ++i) {
            w.U16(s.fonts[i].number);
            const size_t length = std::min<size_t>(s.fonts[i].name.size(), 255);
            w.U8(uint8_t(length));
            w.Bytes(s.fonts[i].name.data(), length);
        }
        w.End();
    }
    if (s.highlight) {
        w.Begin(FourCC("hlit"));
        w.U32(s.highlight->first);
        w.U32(s.highlight->second);
        w.End();
    }
    if (s.highlightColor) {
        w.Begin(FourCC("hclr"));
        WriteColor16(w, *s.highlightColor);
        w.End();
    }
    if (s.scrollDelay) {
        w.Begin(FourCC("dlay"));
        w.U32(uint32_t(*s.scrollDelay));
        w.End();
    }
    return w.Take();
}

bool IsLegacyTextDescription(const std::vector<uint8_t>& bytes) {
    // The 42-byte fixed part our earlier files have, ended by its font name;
    // an entry that also reads as the 43-byte one is taken as that.
    const size_t n = bytes.size();
    const bool legacy = n >= 43 && n == size_t(43) + bytes[42];
    const bool current = n >= 44 && n == size_t(44) + bytes[43];
    return legacy && !current;
}

bool ParseTextDescription(OSType format, const std::vector<uint8_t>& bytes, TextDescription* out) {
    *out = TextDescription{};
    ByteReader r(bytes.data(), bytes.size());
    out->displayFlags = r.I32();
    if (format == kTimedTextType) {
        out->horizontalJustification = int8_t(r.U8());
        out->verticalJustification = int8_t(r.U8());
        out->background = ReadRgba(r, &out->backgroundAlpha);
        out->box = ReadBox(r);
        out->defaultStyle = ReadTimedStyle(r);
        if (!r.ok()) return false;
        ForEachPayloadAtom(r, [&](OSType type, ByteReader& body) {
            if (type == FourCC("ftab")) out->fonts = ReadFontTable(body);
        });
        return true;
    }
    out->justification = r.I32();
    out->background = ReadColor16(r);
    out->box = ReadBox(r);
    out->defaultStyle = ReadDescriptionStyle(r, IsLegacyTextDescription(bytes));
    if (!r.ok()) return false;
    // The font name is optional: some writers end the entry here or put an
    // 'ftab' atom there (whose size starts with a zero byte: no name).
    if (r.remaining() >= 1 && r.Has(size_t(1) + r.cursor()[0])) {
        const uint8_t length = r.U8();
        out->fontName.assign(reinterpret_cast<const char*>(r.cursor()), length);
    }
    return true;
}

std::vector<uint8_t> BuildTextDescription(const TextDescription& d) {
    MemoryAtomWriter w;
    w.U32(uint32_t(d.displayFlags));
    w.U32(uint32_t(d.justification));
    WriteColor16(w, d.background);
    w.U16(uint16_t(d.box.top));
    w.U16(uint16_t(d.box.left));
    w.U16(uint16_t(d.box.bottom));
    w.U16(uint16_t(d.box.right));
    const TextStyle& st = d.defaultStyle;
    w.U32(st.startChar);
    w.U16(uint16_t(st.height));
    w.U16(uint16_t(st.ascent));
    w.U16(st.font);
    w.U16(st.face);
    w.U8(0);
    w.U16(st.size);
    WriteColor16(w, st.color);
    const size_t length = std::min<size_t>(d.fontName.size(), 255);
    w.U8(uint8_t(length));
    w.Bytes(d.fontName.data(), length);
    return w.Take();
}

}  // namespace mtb
