// TextInputStream, TextOutputStream and BinaryStream on FolderItems. A failure
// to open raises IOException (its ErrorNumber the system's errno), as the
// shared Open/Create methods and the FolderItem forms both do.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "builtin_classes.h"
#include "builtin_folderitem.h"
#include "rbhost/dictionary.h"
#include "rbhost/language_classes.h"

namespace rbhost {

void RegisterDateClasses(Runtime& rt);

namespace {

struct StreamState : BuiltinState {
    std::FILE* file = nullptr;
    bool write = false;
    bool littleEndian = true;
    ~StreamState() override { close(); }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
};

Runtime& RT() { return Runtime::current(); }

StreamState& StateOf(const Value& self) {
    auto* st = BuiltinOf<StreamState>(self.object());
    if (!st) RT().raise("NilObjectException", "not a stream");
    return *st;
}

std::FILE* Open(const Value& self, const char* what) {
    StreamState& st = StateOf(self);
    if (!st.file) RT().raise("IOException", std::string("the stream is closed: cannot ") + what);
    return st.file;
}

std::string PathOf(const Value& f) {
    auto* st = f.type() == Type::Object ? BuiltinOf<FolderItemState>(f.object()) : nullptr;
    if (!st) RT().raise("NilObjectException", "the FolderItem is Nil");
    return st->path;
}

[[noreturn]] void Failed(const std::string& path, const char* what) {
    int e = errno;
    std::string msg = std::string("cannot ") + what + " " + path + ": " + std::strerror(e);
    Value ex = RT().newException("IOException", msg);
    RT().setProperty(ex, "ErrorNumber", Value::Integer(e));
    throw HostException(ex, "IOException", msg);
}

Value Make(const char* cls, std::FILE* file, bool write) {
    Value s = RT().newObject(cls);
    StreamState& st = StateOf(s);
    st.file = file;
    st.write = write;
    return s;
}

Value OpenText(const Value& f) {
    std::string p = PathOf(f);
    std::FILE* file = std::fopen(p.c_str(), "rb");
    if (!file) Failed(p, "open");
    return Make("TextInputStream", file, false);
}

Value CreateText(const Value& f, bool append) {
    std::string p = PathOf(f);
    std::FILE* file = std::fopen(p.c_str(), append ? "ab" : "wb");
    if (!file) Failed(p, append ? "append to" : "create");
    return Make("TextOutputStream", file, true);
}

Value OpenBinary(const Value& f, bool write, bool create) {
    std::string p = PathOf(f);
    std::FILE* file = std::fopen(p.c_str(), create ? "w+b" : write ? "r+b" : "rb");
    if (!file) Failed(p, create ? "create" : "open");
    return Make("BinaryStream", file, write || create);
}

int64_t Length(std::FILE* f) {
    long at = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return end;
}

bool AtEnd(std::FILE* f) {
    int c = std::fgetc(f);
    if (c == EOF) return true;
    std::ungetc(c, f);
    return false;
}

void AddClose(ClassInfo* cls) {
    AddBuiltinMethod(cls, "Close()", [](const Value& self, std::vector<Value>&) {
        StateOf(self).close();
        return Value();
    });
    AddBuiltinProperty(cls, "EOF as Boolean", [](const Value& self) {
        std::FILE* f = StateOf(self).file;
        return Value::Boolean(!f || AtEnd(f));
    });
}

void Put(const Value& self, std::string_view bytes) {
    std::FILE* f = Open(self, "write");
    if (!StateOf(self).write) RT().raise("IOException", "the stream was opened for reading");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) RT().raise("IOException", "write failed");
}

std::string Get(const Value& self, int64_t n) {
    std::FILE* f = Open(self, "read");
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(std::min<int64_t>(n, int64_t{1} << 30)), '\0');
    s.resize(std::fread(s.data(), 1, s.size(), f));
    return s;
}

template <typename T>
void AddNumber(ClassInfo* cls, const std::string& name, const std::string& type, Type kind) {
    AddBuiltinMethod(cls, "Read" + name + "() as " + type, [kind](const Value& self, std::vector<Value>&) {
        std::string b = Get(self, sizeof(T));
        if (b.size() < sizeof(T)) b.resize(sizeof(T), '\0');
        if (!StateOf(self).littleEndian) std::reverse(b.begin(), b.end());
        T v;
        std::memcpy(&v, b.data(), sizeof(T));
        if (kind == Type::Double) return Value::Double(static_cast<double>(v));
        if (kind == Type::Int64) return Value::Int64(static_cast<int64_t>(v));
        return Value::Integer(static_cast<int32_t>(v));
    });
    AddBuiltinMethod(cls, "Write" + name + "(value as " + type + ")", [kind](const Value& self, std::vector<Value>& a) {
        T v = kind == Type::Double ? static_cast<T>(a[0].asDouble()) : static_cast<T>(a[0].asInt64());
        std::string b(sizeof(T), '\0');
        std::memcpy(b.data(), &v, sizeof(T));
        if (!StateOf(self).littleEndian) std::reverse(b.begin(), b.end());
        Put(self, b);
        return Value();
    });
}

}  // namespace

void RegisterLanguageClasses(Runtime& rt) {
    dictionary::Register(rt);
    if (rt.findClass("TextInputStream")) return;
    Runtime::Impl& impl = rt.impl();
    auto init = [](HostObjectRecord* o) { o->builtin = std::make_unique<StreamState>(); };

    ClassInfo* in = NewBuiltinClass(impl, "TextInputStream", "Object");
    in->initBuiltin = init;
    AddClose(in);
    AddBuiltinMethod(in, "ReadLine() as String", [](const Value& self, std::vector<Value>&) {
        std::FILE* f = Open(self, "read");
        std::string line;
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            if (c == '\n') break;
            if (c == '\r') {
                int d = std::fgetc(f);
                if (d != '\n' && d != EOF) std::ungetc(d, f);
                break;
            }
            line += static_cast<char>(c);
        }
        return Value::Text(line);
    });
    AddBuiltinMethod(in, "ReadAll() as String", [](const Value& self, std::vector<Value>&) {
        std::FILE* f = Open(self, "read");
        return Value::Text(Get(self, Length(f) - std::ftell(f)));
    });
    AddBuiltinMethod(in, "Read(count as Integer) as String", [](const Value& self, std::vector<Value>& a) {
        return Value::Text(Get(self, a[0].asInt64()));
    });
    AddSharedMethod(in, "Open(f as FolderItem) as TextInputStream", [](const Value&, std::vector<Value>& a) { return OpenText(a[0]); });

    ClassInfo* out = NewBuiltinClass(impl, "TextOutputStream", "Object");
    out->initBuiltin = init;
    AddClose(out);
    AddBuiltinMethod(out, "Write(text as String)", [](const Value& self, std::vector<Value>& a) {
        Put(self, a[0].bytes());
        return Value();
    });
    AddBuiltinMethod(out, "WriteLine(text as String = \"\")", [](const Value& self, std::vector<Value>& a) {
        Put(self, a.empty() ? std::string("\n") : std::string(a[0].bytes()) + "\n");
        return Value();
    });
    AddBuiltinMethod(out, "Flush()", [](const Value& self, std::vector<Value>&) {
        std::fflush(Open(self, "flush"));
        return Value();
    });
    AddSharedMethod(out, "Create(f as FolderItem) as TextOutputStream", [](const Value&, std::vector<Value>& a) { return CreateText(a[0], false); });
    AddSharedMethod(out, "Open(f as FolderItem) as TextOutputStream", [](const Value&, std::vector<Value>& a) { return CreateText(a[0], true); });

    ClassInfo* bin = NewBuiltinClass(impl, "BinaryStream", "Object");
    bin->initBuiltin = init;
    AddClose(bin);
    AddBuiltinMethod(bin, "Read(count as Integer) as String", [](const Value& self, std::vector<Value>& a) {
        return Value::Bytes(Get(self, a[0].asInt64()));
    });
    AddBuiltinMethod(bin, "Write(data as String)", [](const Value& self, std::vector<Value>& a) {
        Put(self, a[0].bytes());
        return Value();
    });
    AddNumber<uint8_t>(bin, "Byte", "Integer", Type::Integer);
    AddNumber<uint8_t>(bin, "UInt8", "Integer", Type::Integer);
    AddNumber<int8_t>(bin, "Int8", "Integer", Type::Integer);
    AddNumber<int16_t>(bin, "Short", "Integer", Type::Integer);
    AddNumber<int16_t>(bin, "Int16", "Integer", Type::Integer);
    AddNumber<uint16_t>(bin, "UInt16", "Integer", Type::Integer);
    AddNumber<int32_t>(bin, "Long", "Integer", Type::Integer);
    AddNumber<int32_t>(bin, "Int32", "Integer", Type::Integer);
    AddNumber<uint32_t>(bin, "UInt32", "Int64", Type::Int64);
    AddNumber<int64_t>(bin, "Int64", "Int64", Type::Int64);
    AddNumber<double>(bin, "Double", "Double", Type::Double);
    AddNumber<float>(bin, "Single", "Double", Type::Double);
    AddBuiltinProperty(
        bin, "Position as Int64", [](const Value& self) { return Value::Int64(std::ftell(Open(self, "tell"))); },
        [](const Value& self, Value v) {
            if (v.asInt64() < 0) RT().raise("OutOfBoundsException", "Position below 0");
            std::fseek(Open(self, "seek"), static_cast<long>(v.asInt64()), SEEK_SET);
        });
    AddBuiltinProperty(bin, "Length as Int64", [](const Value& self) { return Value::Int64(Length(Open(self, "measure"))); });
    AddBuiltinProperty(
        bin, "LittleEndian as Boolean", [](const Value& self) { return Value::Boolean(StateOf(self).littleEndian); },
        [](const Value& self, Value v) { StateOf(self).littleEndian = v.asBoolean(); });
    AddSharedMethod(bin, "Open(f as FolderItem, write as Boolean = False) as BinaryStream",
                    [](const Value&, std::vector<Value>& a) { return OpenBinary(a[0], a.size() > 1 && a[1].asBoolean(), false); });
    AddSharedMethod(bin, "Create(f as FolderItem, overwrite as Boolean = False) as BinaryStream", [](const Value&, std::vector<Value>& a) {
        std::string p = PathOf(a[0]);
        bool overwrite = a.size() > 1 && a[1].asBoolean();
        if (!overwrite) {
            if (std::FILE* e = std::fopen(p.c_str(), "rb")) {
                std::fclose(e);
                errno = EEXIST;
                Failed(p, "create");
            }
        }
        return OpenBinary(a[0], true, true);
    });

    // The FolderItem forms.
    ClassInfo* fi = rt.findClass("FolderItem");
    AddBuiltinMethod(fi, "OpenAsTextFile() as TextInputStream", [](const Value& self, std::vector<Value>&) { return OpenText(self); });
    AddBuiltinMethod(fi, "CreateTextFile() as TextOutputStream", [](const Value& self, std::vector<Value>&) { return CreateText(self, false); });
    AddBuiltinMethod(fi, "AppendToTextFile() as TextOutputStream", [](const Value& self, std::vector<Value>&) { return CreateText(self, true); });
    AddBuiltinMethod(fi, "OpenAsBinaryFile(write as Boolean = False) as BinaryStream",
                     [](const Value& self, std::vector<Value>& a) { return OpenBinary(self, !a.empty() && a[0].asBoolean(), false); });
    AddBuiltinMethod(fi, "CreateBinaryFile(fileType as String = \"\") as BinaryStream",
                     [](const Value& self, std::vector<Value>&) { return OpenBinary(self, true, true); });

    RegisterDateClasses(rt);
}

}  // namespace rbhost
