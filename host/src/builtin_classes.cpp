// The host's own classes: Object, the exceptions, and the classes that
// plug-ins extend before their libraries bring more of them.
#include "builtin_classes.h"

#include "builtin_desktop.h"

#include "builtin_movie.h"
#include "builtin_timer.h"

namespace rbhost {

struct ExceptionState : BuiltinState {
    std::string message;
    int32_t errorNumber = 0;
};

ClassInfo* NewBuiltinClass(Runtime::Impl& impl, const std::string& name, const std::string& superName) {
    auto cls = std::make_unique<ClassInfo>();
    cls->name = name;
    cls->kind = ClassKind::Builtin;
    cls->superName = superName;
    cls->super = superName.empty() ? nullptr : impl.classes.at(Lower(superName));
    impl.layoutClass(cls.get());
    return impl.addClass(std::move(cls));
}

void AddBuiltinMethod(ClassInfo* cls, const std::string& declaration, HostCode code, HostCode setterCode) {
    MethodInfo m;
    m.declarationText = declaration;
    m.decl = ParseDeclaration(declaration);
    m.code = std::move(code);
    m.setterCode = std::move(setterCode);
    m.owner = cls;
    cls->methods.push_back(std::move(m));
}

void AddSharedMethod(ClassInfo* cls, const std::string& declaration, HostCode code) {
    MethodInfo m;
    m.declarationText = declaration;
    m.decl = ParseDeclaration(declaration);
    m.code = std::move(code);
    m.owner = cls;
    cls->sharedMethods.push_back(std::move(m));
}

void AddBuiltinProperty(ClassInfo* cls, const std::string& declaration,
                        std::function<Value(const Value&)> get, std::function<void(const Value&, Value)> set) {
    PropertyInfo p;
    p.declarationText = declaration;
    Declaration d = ParseDeclaration(declaration);
    p.name = d.name;
    p.type = d.result;
    p.get = std::move(get);
    p.set = set ? std::move(set) : [name = p.name](const Value&, Value) {
        Runtime::current().raise("UnsupportedOperationException", name + " is read-only");
    };
    p.owner = cls;
    cls->properties.push_back(std::move(p));
}

void AddBuiltinGlobal(Runtime::Impl& impl, const std::string& declaration, HostCode code) {
    auto g = std::make_unique<GlobalMethod>();
    g->m.declarationText = declaration;
    g->m.decl = ParseDeclaration(declaration);
    g->m.code = std::move(code);
    impl.globalsByName[Lower(g->m.decl.name)].push_back(&g->m);
    impl.globals.push_back(std::move(g));
}

void RegisterBuiltinClasses(Runtime::Impl& impl) {
    NewBuiltinClass(impl, "Object", "");
    ClassInfo* rte = NewBuiltinClass(impl, "RuntimeException", "Object");
    rte->initBuiltin = [](HostObjectRecord* o) { o->builtin = std::make_unique<ExceptionState>(); };
    AddBuiltinProperty(
        rte, "Message as String",
        [](const Value& self) {
            auto* st = BuiltinOf<ExceptionState>(self.object());
            return Value::Text(st ? st->message : "");
        },
        [](const Value& self, Value v) {
            if (auto* st = BuiltinOf<ExceptionState>(self.object())) st->message = std::string(v.bytes());
        });
    AddBuiltinProperty(
        rte, "ErrorNumber as Integer",
        [](const Value& self) {
            auto* st = BuiltinOf<ExceptionState>(self.object());
            return Value::Integer(st ? st->errorNumber : 0);
        },
        [](const Value& self, Value v) {
            if (auto* st = BuiltinOf<ExceptionState>(self.object())) st->errorNumber = v.asInteger();
        });
    for (const char* name : {"OutOfBoundsException", "NilObjectException", "TypeMismatchException",
                             "UnsupportedOperationException", "UnsupportedFormatException",
                             "InvalidArgumentException", "KeyNotFoundException", "IOException",
                             "OutOfMemoryException", "StackOverflowException", "IllegalCastException",
                             "DivisionByZeroException",
                             "EndOfLineException"})
        NewBuiltinClass(impl, name, "RuntimeException");

    RegisterMemoryBlockClass(impl);
    RegisterFolderItemClass(impl);
    RegisterArrayClass(impl);
    RegisterTimerClasses(impl);
    // Classes that plug-ins extend or subclass; their libraries give them members.
    RegisterPictureClass(impl);
    RegisterGraphicsClass(impl);
    RegisterWindowClass(impl);
    RegisterAutomationModule(impl);
    RegisterMovieClasses(impl);
    RegisterMoviePlayerClass(impl);
}

}  // namespace rbhost
