// SuperStreamZPX: typed reads and writes over a CStream, and the class tables.
#include "glue/SuperStream.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace tidewire {
namespace {

extern ClassDefinition gSuperStreamClass;

SuperStreamData* Data(HostObject o) { return bridge::InstanceData<SuperStreamData>(gSuperStreamClass, o); }
CStream* S(HostObject o) {
    SuperStreamData* d = Data(o);
    return d ? d->stream : nullptr;
}
bool Little(HostObject o) { return Data(o)->littleEndian; }

uint16_t Order16(HostObject o, uint16_t v) { return Little(o) ? v : static_cast<uint16_t>(v << 8 | v >> 8); }
uint32_t Order32(HostObject o, uint32_t v) { return Little(o) ? v : __builtin_bswap32(v); }

HostString RawString(std::string_view bytes) { return bridge::BuildHostString(bytes, rbsdk::kEncodingRawBytes); }

void Constructor(HostObject o) {
    SuperStreamData* d = Data(o);
    d->stream = new CStream();
    d->littleEndian = false;
}

void Destructor(HostObject o) {
    SuperStreamData* d = Data(o);
    if (d->stream) d->stream->Release();
    d->stream = nullptr;
}

int32_t ReadByte(HostObject o) {
    CStream* s = S(o);
    return s ? static_cast<int8_t>(s->ReadBytes(1)) : 0;
}
int32_t ReadUnsignedByte(HostObject o) {
    CStream* s = S(o);
    return s ? static_cast<uint8_t>(s->ReadBytes(1)) : 0;
}
int32_t ReadShort(HostObject o) {
    CStream* s = S(o);
    return s ? static_cast<int16_t>(Order16(o, static_cast<uint16_t>(s->ReadBytes(2)))) : 0;
}
int32_t ReadUnsignedShort(HostObject o) {
    CStream* s = S(o);
    return s ? Order16(o, static_cast<uint16_t>(s->ReadBytes(2))) : 0;
}
int32_t ReadLong(HostObject o) {
    CStream* s = S(o);
    return s ? static_cast<int32_t>(Order32(o, static_cast<uint32_t>(s->ReadBytes(4)))) : 0;
}
float ReadSingle(HostObject o) {
    CStream* s = S(o);
    return s ? std::bit_cast<float>(static_cast<uint32_t>(s->ReadBytes(4))) : 0.0f;
}
double ReadDouble(HostObject o) {
    CStream* s = S(o);
    return s ? std::bit_cast<double>(s->ReadBytes(8)) : 0.0;
}

HostObject ReadSubstream(HostObject o, int32_t length) {
    if (!o) return nullptr;
    CStream* s = S(o);
    return NewSuperStream(s ? s->CopyOut(static_cast<uint32_t>(length)) : nullptr);
}

HostString ReadString(HostObject o, int32_t length) {
    CStream* s = S(o);
    const auto n = static_cast<uint32_t>(length);
    if (!s || n == 0 || n > s->Size() - s->Position()) return nullptr;
    return RawString(s->View().substr(s->Position(), n));
}

HostString ReadCString(HostObject o) {
    CStream* s = S(o);
    std::string_view text;
    return s && s->ReadCString(&text) ? RawString(text) : nullptr;
}

HostString ReadPString(HostObject o) {
    CStream* s = S(o);
    std::string_view text;
    return s && s->ReadPString(&text) ? RawString(text) : nullptr;
}

void WriteByte(HostObject o, int32_t v) {
    if (CStream* s = S(o)) s->WriteBytes(static_cast<uint32_t>(v), 1);
}
void WriteShort(HostObject o, int32_t v) {
    if (CStream* s = S(o)) s->WriteBytes(Order16(o, static_cast<uint16_t>(v)), 2);
}
void WriteLong(HostObject o, int32_t v) {
    if (CStream* s = S(o)) s->WriteBytes(Order32(o, static_cast<uint32_t>(v)), 4);
}
void WriteSingle(HostObject o, float v) {
    if (CStream* s = S(o)) s->WriteBytes(std::bit_cast<uint32_t>(v), 4);
}
void WriteDouble(HostObject o, double v) {
    if (CStream* s = S(o)) s->WriteBytes(std::bit_cast<uint64_t>(v), 8);
}
void WriteSubstream(HostObject o, HostObject other) {
    CStream* s = S(o);
    CStream* from = S(other);
    if (s && from) s->Append(*from);
}
void WriteString(HostObject o, HostString v) {
    CStream* s = S(o);
    const std::string_view text = bridge::StringBytes(v);
    if (s && !text.empty() && text.size() <= UINT32_MAX)
        s->Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}
void WriteCString(HostObject o, HostString v) {
    if (CStream* s = S(o)) s->WriteCString(bridge::StringBytes(v));
}
void WritePString(HostObject o, HostString v) {
    if (CStream* s = S(o)) s->WritePString(bridge::StringBytes(v));
}

// Properties: params 0 BOF, 1 EOF, 2 Size, 3 Position.
bool GetFlag(HostObject o, intptr_t param) {
    CStream* s = S(o);
    if (!s) return param == 0 || param == 1;
    if (param == 0) return s->Position() == 0;
    if (param == 1) return s->Position() == s->Size();
    return false;
}

int32_t GetNumber(HostObject o, intptr_t param) {
    CStream* s = S(o);
    if (param == 2) return s ? static_cast<int32_t>(s->Size()) : 0;
    if (param == 3) return s ? static_cast<int32_t>(s->Position()) : -1;
    return 0;
}

void SetNumber(HostObject o, intptr_t param, int32_t v) {
    CStream* s = S(o);
    if (!s) return;
    if (param == 2) {
        if (v >= 0) s->SetSize(static_cast<uint32_t>(v));  // a negative size is ignored
    } else if (param == 3) {
        if (v >= 0 && static_cast<uint32_t>(v) <= s->Size())
            s->SetPosition(static_cast<uint32_t>(v));
        else
            bridge::RaiseOutOfBounds();
    }
}

using bridge::Fn;
using bridge::Property;
using bridge::Std;

PropertyDefinition gProperties[] = {
    Property("BOF as Boolean", Fn(&GetFlag), nullptr),
    Property("EOF as Boolean", Fn(&GetFlag), nullptr, 1),
    Property("Size as Integer", Fn(&GetNumber), Fn(&SetNumber), 2),
    Property("Position as Integer", Fn(&GetNumber), Fn(&SetNumber), 3),
    Property("LittleEndian as Boolean", Std(), Std(), offsetof(SuperStreamData, littleEndian)),
};

MethodDefinition gMethods[] = {
    {Fn(&ReadByte), nullptr, "ReadByte() as Integer", 0},
    {Fn(&ReadUnsignedByte), nullptr, "ReadUnsignedByte() as Integer", 0},
    {Fn(&ReadShort), nullptr, "ReadShort() as Integer", 0},
    {Fn(&ReadUnsignedShort), nullptr, "ReadUnsignedShort() as Integer", 0},
    {Fn(&ReadLong), nullptr, "ReadLong() as Integer", 0},
    {Fn(&ReadSingle), nullptr, "ReadSingle() as Single", 0},
    {Fn(&ReadDouble), nullptr, "ReadDouble() as Double", 0},
    {Fn(&ReadSubstream), nullptr, "ReadSubstream(length as Integer) as SuperStreamZPX", 0},
    {Fn(&ReadString), nullptr, "ReadString(length as Integer) as String", 0},
    {Fn(&ReadCString), nullptr, "ReadCString() as String", 0},
    {Fn(&ReadPString), nullptr, "ReadPString() as String", 0},
    {Fn(&WriteByte), nullptr, "WriteByte(value as Integer)", 0},
    {Fn(&WriteByte), nullptr, "WriteUnsignedByte(value as Integer)", 0},
    {Fn(&WriteShort), nullptr, "WriteShort(value as Integer)", 0},
    {Fn(&WriteShort), nullptr, "WriteUnsignedShort(value as Integer)", 0},
    {Fn(&WriteLong), nullptr, "WriteLong(value as Integer)", 0},
    {Fn(&WriteSingle), nullptr, "WriteSingle(value as Single)", 0},
    {Fn(&WriteDouble), nullptr, "WriteDouble(value as Double)", 0},
    {Fn(&WriteSubstream), nullptr, "WriteSubstream(stream as SuperStreamZPX)", 0},
    {Fn(&WriteString), nullptr, "WriteString(value as String)", 0},
    {Fn(&WriteCString), nullptr, "WriteCString(value as String)", 0},
    {Fn(&WritePString), nullptr, "WritePString(value as String)", 0},
};

ClassDefinition gSuperStreamClass = bridge::MakeClassDefinition({
    .name = "SuperStreamZPX",
    .dataSize = sizeof(SuperStreamData),
    .constructor = &Constructor,
    .destructor = &Destructor,
    .properties = gProperties,
    .methods = gMethods,
});

}  // namespace

void RegisterSuperStreamClass() { bridge::RegisterClassRecord(&gSuperStreamClass); }

CStream* StreamOf(HostObject obj) { return S(obj); }

HostObject NewSuperStream(CStream* stream) {
    HostObject o = bridge::PluginNewInstance("SuperStreamZPX");
    if (!o) {
        if (stream) stream->Release();
        return nullptr;
    }
    SuperStreamData* d = Data(o);
    if (d->stream) d->stream->Release();
    d->stream = stream;
    return o;
}

}  // namespace tidewire
