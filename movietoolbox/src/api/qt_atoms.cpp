// QT atom containers in Memory Manager handles: each call parses the
// handle's bytes (refusing damage) and, when it changes them, writes the
// whole container back.
#include <algorithm>
#include <cstring>

#include "api/engine.h"
#include "io/qt_atom_tree.h"
#include "movietoolbox/atoms.h"

using namespace mtb;

namespace {

OSErr Parse(QTAtomContainer container, QTAtomNode* root) {
    if (!IsLiveHandle(container)) return nilHandleErr;
    return ParseQTAtomContainer(reinterpret_cast<const uint8_t*>(*container), size_t(GetHandleSize(container)), root)
               ? noErr
               : paramErr;
}

OSErr Store(QTAtomContainer container, QTAtomNode& root) {
    const std::vector<uint8_t> bytes = SerializeQTAtomContainer(root);
    SetHandleSize(container, Size(bytes.size()));
    if (OSErr err = MemError()) return err;
    std::memcpy(*container, bytes.data(), bytes.size());
    return noErr;
}

// The children of `parent` of `type`, in order.
std::vector<QTAtomNode*> OfType(QTAtomNode& parent, QTAtomType type) {
    std::vector<QTAtomNode*> out;
    for (auto& c : parent.children)
        if (c.type == type) out.push_back(&c);
    return out;
}

QTAtomNode* ParentIn(QTAtomNode& root, QTAtom parent) {
    QTAtomNode* p = FindQTAtom(root, parent);
    return p && !p->IsLeaf() ? p : nullptr;
}

}  // namespace

extern "C" {

OSErr QTNewAtomContainer(QTAtomContainer* container) {
    OSErr err = container ? noErr : paramErr;
    if (!err) {
        QTAtomNode root;
        root.type = FourCC("sean");
        root.id = 1;
        const std::vector<uint8_t> bytes = SerializeQTAtomContainer(root);
        *container = nullptr;
        err = PtrToHand(bytes.data(), container, Size(bytes.size()));
    }
    SetError(err);
    return err;
}

OSErr QTDisposeAtomContainer(QTAtomContainer container) {
    const OSErr err = IsLiveHandle(container) ? noErr : nilHandleErr;
    if (!err) DisposeHandle(container);
    SetError(err);
    return err;
}

OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index,
                    int32_t dataSize, const void* data, QTAtom* newAtom) {
    if (newAtom) *newAtom = 0;
    QTAtomNode root;
    OSErr err = Parse(container, &root);
    QTAtomNode* p = err ? nullptr : ParentIn(root, parent);
    if (!err && (!p || dataSize < 0 || (dataSize > 0 && !data) || index < 0)) err = paramErr;
    if (!err) {
        std::vector<QTAtomNode*> same = OfType(*p, type);
        if (id == 0) {
            for (QTAtomNode* n : same) id = std::max(id, n->id);
            if (id == INT32_MAX) err = paramErr;
            else ++id;
        } else if (std::any_of(same.begin(), same.end(), [&](auto* n) { return n->id == id; })) {
            err = paramErr;
        }
        if (size_t(index) > same.size() + 1 || p->children.size() >= UINT16_MAX) err = paramErr;
        if (!err) {
            QTAtomNode child;
            child.type = type;
            child.id = id;
            if (dataSize > 0) child.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + dataSize);
            // Before the index-th of its type, or after the last child.
            auto at = index == 0 || size_t(index) > same.size()
                          ? p->children.end()
                          : p->children.begin() + (same[size_t(index) - 1] - p->children.data());
            const size_t position = size_t(at - p->children.begin());
            p->children.insert(at, std::move(child));
            QTAtomNode* inserted = &p->children[position];
            err = Store(container, root);
            if (!err && newAtom) *newAtom = QTAtom(inserted->offset);
        }
    }
    SetError(err);
    return err;
}

QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t* index) {
    if (index) *index = 0;
    QTAtomNode root;
    OSErr err = Parse(container, &root);
    QTAtomNode* p = err ? nullptr : ParentIn(root, parent);
    SetError(err ? err : OSErr(p ? noErr : paramErr));
    if (!p) return 0;
    const std::vector<QTAtomNode*> same = OfType(*p, type);
    for (size_t i = 0; i < same.size(); ++i)
        if (same[i]->id == id) {
            if (index) *index = int16_t(i + 1);
            return QTAtom(same[i]->offset);
        }
    return 0;
}

QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, int16_t index, QTAtomID* id) {
    if (id) *id = 0;
    QTAtomNode root;
    OSErr err = Parse(container, &root);
    QTAtomNode* p = err ? nullptr : ParentIn(root, parent);
    SetError(err ? err : OSErr(p ? noErr : paramErr));
    if (!p) return 0;
    const std::vector<QTAtomNode*> same = OfType(*p, type);
    if (index < 1 || size_t(index) > same.size()) return 0;
    if (id) *id = same[size_t(index) - 1]->id;
    return QTAtom(same[size_t(index) - 1]->offset);
}

int16_t QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type) {
    QTAtomNode root;
    OSErr err = Parse(container, &root);
    QTAtomNode* p = err ? nullptr : ParentIn(root, parent);
    SetError(err ? err : OSErr(p ? noErr : paramErr));
    return p ? int16_t(std::min<size_t>(OfType(*p, type).size(), INT16_MAX)) : 0;
}

OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, int32_t* dataSize, Ptr* atomData) {
    QTAtomNode root;
    OSErr err = Parse(container, &root);
    QTAtomNode* node = err || atom == kParentAtomIsContainer ? nullptr : FindQTAtom(root, atom);
    if (!err && (!node || !node->children.empty() || !dataSize || !atomData)) err = paramErr;
    if (!err) {
        *dataSize = int32_t(node->data.size());
        *atomData = *container + node->offset + kQTAtomHeader;
    }
    SetError(err);
    return err;
}

}  // extern "C"
