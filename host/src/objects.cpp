// Object records: allocation with the instance data of every plug-in class
// in the chain, reference counts, and teardown through the class destructors.
#include <cstdlib>
#include <cstring>
#include <new>

#include "internal.h"
#include "low_memory.h"

namespace rbhost {
namespace {

constexpr uint32_t kDyingMagic = 0x44454144;  // "DEAD": destructors running
constexpr size_t kAlign = 16;

size_t AlignUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

void DestroyObject(HostObjectRecord* o) {
    o->words.setMagic(kDyingMagic);
    o->words.refs().store(1);
    if (o->constructed) {
        for (ClassInfo* c = o->cls; c; c = c->super) {
            if (c->kind == ClassKind::Plugin && c->def && c->def->destructor) {
                try {
                    c->def->destructor(o);
                } catch (...) {
                }
            }
        }
    }
    o->fields.clear();
    o->builtin.reset();
    o->~HostObjectRecord();
    FreeLowRecord(o);
}

}  // namespace

bool ClassInfo::isSubclassOf(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->super)
        if (c == other) return true;
    return false;
}

bool ClassInfo::implements(std::string_view interfaceName) const {
    for (const ClassInfo* c = this; c; c = c->super)
        for (const auto& i : c->interfaces)
            if (EqualsNoCase(i, interfaceName)) return true;
    return false;
}

void Runtime::Impl::layoutClass(ClassInfo* cls) {
    const size_t base = cls->super ? cls->super->objectSize : AlignUp(sizeof(HostObjectRecord));
    cls->dataOffset = AlignUp(base);
    cls->objectSize = cls->dataOffset + cls->dataSize;
    cls->scriptFieldBase = cls->super ? cls->super->scriptFieldCount : 0;
    int own = 0;
    for (auto& p : cls->properties)
        if (p.scriptSlot >= 0) p.scriptSlot = cls->scriptFieldBase + own++;
    cls->scriptFieldCount = cls->scriptFieldBase + own;
}

ClassInfo* Runtime::Impl::addClass(std::unique_ptr<ClassInfo> cls) {
    ClassInfo* c = cls.get();
    classStore.push_back(std::move(cls));
    classOrder.push_back(c);
    classes[Lower(c->name)] = c;
    return c;
}

HostObjectRecord* AllocateObject(ClassInfo* cls) {
    const size_t size = AlignUp(cls->objectSize < sizeof(HostObjectRecord)
                                    ? sizeof(HostObjectRecord)
                                    : cls->objectSize);
    void* mem = AllocateLowRecord(size);
    if (!mem) return nullptr;
    std::memset(mem, 0, size);
    auto* o = new (mem) HostObjectRecord();
    o->cls = cls;
    o->fields.resize(cls->scriptFieldCount);
    for (ClassInfo* c = cls; c; c = c->super)
        for (const auto& p : c->properties)
            if (p.scriptSlot >= 0) o->fields[p.scriptSlot] = ValueFromLiteral(p.type, "");
    for (ClassInfo* c = cls; c; c = c->super)
        if (c->initBuiltin) {
            c->initBuiltin(o);
            break;
        }
    // Class constructors run from the root class down.
    std::vector<ClassInfo*> chain;
    for (ClassInfo* c = cls; c; c = c->super) chain.push_back(c);
    o->constructed = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ClassInfo* c = *it;
        if (c->kind == ClassKind::Plugin && c->def && c->def->constructor) c->def->constructor(o);
    }
    return o;
}

void RetainObject(HostObjectRecord* o) {
    if (o) o->words.refs().fetch_add(1, std::memory_order_relaxed);
}

void ReleaseObject(HostObjectRecord* o) {
    if (!o) return;
    if (o->words.refs().fetch_sub(1, std::memory_order_acq_rel) != 1 || o->words.magic() != kObjectMagic) return;
    // Destroying an object releases what it holds, which may be the last
    // reference to more objects: a linked list of any length. Those wait in
    // this thread's queue instead of recursing, so the stack stays flat.
    thread_local std::vector<HostObjectRecord*>* draining = nullptr;
    if (draining) {
        draining->push_back(o);
        return;
    }
    std::vector<HostObjectRecord*> queue{o};
    draining = &queue;
    while (!queue.empty()) {
        HostObjectRecord* next = queue.back();
        queue.pop_back();
        DestroyObject(next);
    }
    draining = nullptr;
}

bool IsHostObject(const void* p) {
    return p && static_cast<const HostObjectRecord*>(p)->words.magic() == kObjectMagic;
}

}  // namespace rbhost
