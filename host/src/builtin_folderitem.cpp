#include "builtin_folderitem.h"

#include <cctype>
#include <filesystem>

#include "builtin_classes.h"

namespace rbhost {
namespace {

namespace fs = std::filesystem;
ClassInfo* gFolderItemClass = nullptr;

const std::string& PathOf(const Value& self) {
    auto* st = BuiltinOf<FolderItemState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a FolderItem");
    return st->path;
}

Value ItemValue(const std::string& path) { return Value::Object(Obj::Adopt(NewFolderItem(path))); }

}  // namespace

HostObjectRecord* NewFolderItem(const std::string& path) {
    HostObjectRecord* o = AllocateObject(gFolderItemClass);
    if (o) static_cast<FolderItemState*>(o->builtin.get())->path = path;
    return o;
}

void RegisterFolderItemClass(Runtime::Impl& impl) {
    ClassInfo* fi = NewBuiltinClass(impl, "FolderItem", "Object");
    gFolderItemClass = fi;
    fi->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<FolderItemState>(); };
    auto pathProp = [](const Value& self) { return Value::Text(PathOf(self)); };
    AddBuiltinProperty(fi, "NativePath as String", pathProp);
    AddBuiltinProperty(fi, "AbsolutePath as String", pathProp);
    AddBuiltinProperty(fi, "ShellPath as String", pathProp);
    AddBuiltinProperty(fi, "Name as String", [](const Value& self) {
        return Value::Text(fs::path(PathOf(self)).filename().string());
    });
    AddBuiltinProperty(fi, "Exists as Boolean", [](const Value& self) {
        std::error_code ec;
        return Value::Boolean(fs::exists(PathOf(self), ec));
    });
    AddBuiltinProperty(fi, "Directory as Boolean", [](const Value& self) {
        std::error_code ec;
        return Value::Boolean(fs::is_directory(PathOf(self), ec));
    });
    AddBuiltinProperty(fi, "Length as Int64", [](const Value& self) {
        std::error_code ec;
        auto n = fs::file_size(PathOf(self), ec);
        return Value::Int64(ec ? 0 : static_cast<int64_t>(n));
    });
    AddBuiltinProperty(fi, "Parent as FolderItem", [](const Value& self) {
        fs::path p = fs::path(PathOf(self)).parent_path();
        return p.empty() ? Value() : ItemValue(p.string());
    });
    AddBuiltinMethod(fi, "Child(name as String) as FolderItem", [](const Value& self, std::vector<Value>& a) {
        return ItemValue((fs::path(PathOf(self)) / std::string(a[0].bytes())).string());
    });
    AddBuiltinMethod(fi, "Delete()", [](const Value& self, std::vector<Value>&) {
        std::error_code ec;
        fs::remove(PathOf(self), ec);
        return Value();
    });
    AddBuiltinGlobal(impl, "GetFolderItem(path as String, pathMode as Integer = 0) as FolderItem",
                     [](const Value&, std::vector<Value>& a) {
                         std::string p(a[0].bytes());
                         // Mode 2 is a file URL; the other modes are paths here.
                         if (a.size() > 1 && a[1].asInteger() == 2) {
                             if (p.rfind("file://", 0) != 0) return Value();
                             std::string decoded;
                             for (size_t i = 7; i < p.size(); ++i) {
                                 if (p[i] == '%' && i + 2 < p.size() && std::isxdigit(static_cast<unsigned char>(p[i + 1])) &&
                                     std::isxdigit(static_cast<unsigned char>(p[i + 2]))) {
                                     decoded += static_cast<char>(std::stoi(p.substr(i + 1, 2), nullptr, 16));
                                     i += 2;
                                 } else {
                                     decoded += p[i];
                                 }
                             }
                             p = decoded.rfind("localhost/", 0) == 0 ? decoded.substr(9) : decoded;
                         }
                         if (p.empty()) return Value();
                         std::error_code ec;
                         return ItemValue(fs::absolute(p, ec).string());
                     });
    ClassInfo* special = NewBuiltinClass(impl, "SpecialFolder", "Object");
    AddSharedMethod(special, "Temporary() as FolderItem", [](const Value&, std::vector<Value>&) {
        std::error_code ec;
        return ItemValue(fs::temp_directory_path(ec).string());
    });
}

}  // namespace rbhost
