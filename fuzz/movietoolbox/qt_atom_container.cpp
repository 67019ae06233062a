// QT atom containers from arbitrary bytes, in a handle as callers pass them:
// a damaged container is refused by every call; an accepted one serializes
// to a container that parses to the same tree, every atom is found again by
// index and id, leaf data is where it lies in the handle, and a child can
// still be added.
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "io/qt_atom_tree.h"
#include "movietoolbox/atoms.h"

using namespace mtb;

namespace {

constexpr int kMaxVisits = 256;  // each call parses the whole container again

bool SameTree(const QTAtomNode& a, const QTAtomNode& b) {
    if (a.type != b.type || a.id != b.id || a.data != b.data || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!SameTree(a.children[i], b.children[i])) return false;
    return true;
}

// Checks each child of `node` through the API, then its own children.
void Walk(QTAtomContainer c, const QTAtomNode& node, QTAtom self, int* visits) {
    for (const QTAtomNode& child : node.children) {
        if (++*visits > kMaxVisits) return;
        int16_t indexOfType = 0;
        for (const QTAtomNode& s : node.children) {
            if (s.type == child.type) ++indexOfType;
            if (&s == &child) break;
        }
        QTAtomID id = 0;
        const QTAtom byIndex = QTFindChildByIndex(c, self, child.type, indexOfType, &id);
        Require(byIndex == QTAtom(child.offset) && id == child.id, "a child is found by its index");
        int16_t index = 0;
        const QTAtom byId = QTFindChildByID(c, self, child.type, child.id, &index);
        Require(byId != 0 && index >= 1 && index <= indexOfType, "a child is found by its id");
        Require(QTCountChildrenOfType(c, self, child.type) >= indexOfType, "count covers every child");
        int32_t size = -1;
        Ptr data = nullptr;
        const OSErr err = QTGetAtomDataPtr(c, byIndex, &size, &data);
        if (child.children.empty()) {
            Require(err == noErr && size_t(size) == child.data.size(), "a leaf gives its data");
            Require(data >= *c && data + size <= *c + GetHandleSize(c), "leaf data lies in the handle");
            Require(size == 0 || std::memcmp(data, child.data.data(), size_t(size)) == 0, "leaf data as parsed");
        } else {
            Require(err == paramErr, "a parent has no data");
            Walk(c, child, byIndex, visits);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    QTAtomContainer c = nullptr;
    if (PtrToHand(bytes, &c, Size(size)) != noErr) return 0;
    QTAtomNode root;
    if (!ParseQTAtomContainer(bytes, size, &root)) {
        Require(QTFindChildByIndex(c, kParentAtomIsContainer, 0, 1, nullptr) == 0, "damage is refused");
        Require(GetMoviesError() == paramErr, "damage gives paramErr");
        Require(QTInsertChild(c, kParentAtomIsContainer, 1, 0, 0, 0, nullptr, nullptr) == paramErr,
                "damage is not written to");
        QTDisposeAtomContainer(c);
        return 0;
    }
    QTAtomNode copy = root;
    const std::vector<uint8_t> again = SerializeQTAtomContainer(copy);
    QTAtomNode reparsed;
    Require(ParseQTAtomContainer(again.data(), again.size(), &reparsed), "a written container parses");
    Require(SameTree(root, reparsed), "a written container holds the same tree");

    int visits = 0;
    Walk(c, root, kParentAtomIsContainer, &visits);

    const int16_t before = QTCountChildrenOfType(c, kParentAtomIsContainer, FourCC("fuzz"));
    const uint8_t payload[3] = {1, 2, 3};
    QTAtom added = 0;
    const OSErr err = QTInsertChild(c, kParentAtomIsContainer, FourCC("fuzz"), 0, 0, 3, payload, &added);
    if (err == noErr) {
        Require(QTCountChildrenOfType(c, kParentAtomIsContainer, FourCC("fuzz")) == before + 1 || before == INT16_MAX,
                "an added child is counted");
        int32_t got = 0;
        Ptr data = nullptr;
        Require(QTGetAtomDataPtr(c, added, &got, &data) == noErr && got == 3 && std::memcmp(data, payload, 3) == 0,
                "an added child gives its data");
    }
    QTDisposeAtomContainer(c);
    return 0;
}
