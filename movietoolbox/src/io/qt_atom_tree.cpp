// Parsing and writing QT atom containers.
#include "io/qt_atom_tree.h"

#include "io/atom_writer.h"
#include "io/byte_reader.h"

namespace mtb {
namespace {

constexpr int kMaxDepth = 32;
constexpr uint64_t kMaxSize = INT32_MAX;

bool ParseAtom(const uint8_t* base, size_t begin, size_t end, int depth, QTAtomNode* node, size_t* next) {
    if (depth > kMaxDepth || end - begin < kQTAtomHeader) return false;
    ByteReader r(base + begin, end - begin);
    const uint32_t size = r.U32();
    node->type = r.U32();
    node->id = r.I32();
    r.U16();
    const uint16_t children = r.U16();
    r.U32();
    if (size < kQTAtomHeader || size > end - begin) return false;
    node->offset = uint32_t(begin);
    *next = begin + size;
    const size_t payload = begin + kQTAtomHeader;
    if (children == 0) {
        node->data.assign(base + payload, base + begin + size);
        return true;
    }
    size_t at = payload;
    for (uint16_t i = 0; i < children; ++i) {
        QTAtomNode child;
        size_t after = 0;
        if (!ParseAtom(base, at, begin + size, depth + 1, &child, &after)) return false;
        node->children.push_back(std::move(child));
        at = after;
    }
    return true;
}

void WriteAtom(QTAtomNode& node, AtomWriter& w) {
    node.offset = uint32_t(w.Position());
    w.Begin(node.type);
    w.U32(uint32_t(node.id));
    w.U16(0);
    w.U16(uint16_t(node.children.size()));
    w.U32(0);
    if (node.children.empty()) w.Bytes(node.data);
    for (auto& c : node.children) WriteAtom(c, w);
    w.End();
}

}  // namespace

bool ParseQTAtomContainer(const uint8_t* bytes, size_t size, QTAtomNode* root) {
    *root = {};
    if (!bytes || size < kQTAtomContainerHeader + kQTAtomHeader || size > kMaxSize) return false;
    size_t next = 0;
    return ParseAtom(bytes, kQTAtomContainerHeader, size, 0, root, &next) && root->type == FourCC("sean");
}

std::vector<uint8_t> SerializeQTAtomContainer(QTAtomNode& root) {
    MemoryAtomWriter w;
    w.Zeros(kQTAtomContainerHeader);
    WriteAtom(root, w);
    return w.Take();
}

QTAtomNode* FindQTAtom(QTAtomNode& root, int32_t offset) {
    if (offset == 0 || uint32_t(offset) == root.offset) return &root;
    for (auto& c : root.children)
        if (QTAtomNode* found = FindQTAtom(c, offset)) return found;
    return nullptr;
}

}  // namespace mtb
