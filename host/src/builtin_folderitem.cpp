#include "builtin_folderitem.h"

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
